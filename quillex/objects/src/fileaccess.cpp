#include "fileaccess.h"

#include "session.h"

#ifdef QX_HAVE_FILE
#include "quillex/file/formats.h"
#endif

namespace quillex::objects {

void readDrawingFrom(const std::string& path, engine::Drawing& d, std::string_view member) {
#ifdef QX_HAVE_FILE
    try {
        file::readFile(path, d);
    } catch (const file::FileError& e) {
        fail(member, e.what(), automation::Error::kFileNotFound);
    } catch (...) {
        rethrowFor(member);
    }
#else
    (void)d;
    fail(member, "cannot read \"" + path + "\": this build has no drawing file support");
#endif
}

void writeDrawingTo(const engine::Drawing& d, const std::string& path, std::string_view member) {
#ifdef QX_HAVE_FILE
    try {
        file::writeFile(d, path);
    } catch (const file::FileError& e) {
        fail(member, e.what(), automation::Error::kPathNotFound);
    } catch (...) {
        rethrowFor(member);
    }
#else
    (void)d;
    fail(member, "cannot write \"" + path + "\": this build has no drawing file support");
#endif
}

}  // namespace quillex::objects

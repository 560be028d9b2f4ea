/*
 * Wraps file reading and writing so that failures surface as automation errors of the calling
 * member.
 */
#include "fileaccess.h"

#include "session.h"

#include "quillex/file/formats.h"

namespace quillex::objects {

void readDrawingFrom(const std::string& path, engine::Drawing& d, std::string_view member) {
    try {
        file::readFile(path, d);
    } catch (const file::FileError& e) {
        // File errors get a number of their own, not found here and path not found when writing;
        // other exceptions go through rethrowFor.
        fail(member, e.what(), automation::Error::kFileNotFound);
    } catch (...) {
        rethrowFor(member);
    }
}

void writeDrawingTo(const engine::Drawing& d, const std::string& path, std::string_view member) {
    try {
        file::writeFile(d, path);
    } catch (const file::FileError& e) {
        fail(member, e.what(), automation::Error::kPathNotFound);
    } catch (...) {
        rethrowFor(member);
    }
}

}  // namespace quillex::objects

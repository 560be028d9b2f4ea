// The built plug-in library as the host meets it: registered, loaded by name, and called
// through its entry points. This process has no widget application, like a host running
// without its window.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "automation/classregistry.h"
#include "automation/plugin.h"
#include "automation/registry.h"
#include "call.h"
#include "testsupport/fakehost.h"

namespace dayglyph::test {
namespace {

// The registry can be searched by this id as well as by the registered name, and both must lead to
// the same entry.
constexpr char kClassId[] = "{379EF490-5BB4-4B1D-B616-F8792D68F24E}";

// The registry stores the library's resolved path, so the build's path has its symbolic links
// resolved before the two are compared. If that fails, the path is used as given.
std::string libraryPath() {
    char resolved[PATH_MAX];
    return ::realpath(DAYGLYPH_LIBRARY, resolved) ? resolved : DAYGLYPH_LIBRARY;
}

TEST(Plugin, BuildTreeRegistryHasTheClass) {
    for (const char* id : {"Todaymark.Regen", kClassId}) {
        const auto r = automation::classes::find(id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->progId, "Todaymark.Regen");
        EXPECT_EQ(r->classId, kClassId);
        EXPECT_EQ(r->className, "Regen");
        EXPECT_EQ(r->typeLibrary, "Todaymark");
        EXPECT_EQ(r->typeLibraryVersion, "1.0");
        EXPECT_EQ(r->locale, 0x409);
        EXPECT_EQ(r->description, "Display coordinates as text example");
        EXPECT_EQ(r->library, libraryPath());
    }
}

TEST(Plugin, CreatedByRegisteredName) {
    const automation::ObjectRef regen = automation::createObject("Todaymark.Regen");
    ASSERT_TRUE(regen);
    EXPECT_EQ(regen->typeName(), "_Regen");
    // Counts the members callable by name, so adding or removing one on Regen means changing this
    // number.
    EXPECT_EQ(regen->memberNames().size(), 18u);
    EXPECT_EQ(call(*regen, "Description", {}, CallKind::Get).result,
              Variant(u"Current Date Regen"));
    EXPECT_EQ(call(*regen, "GetPropertyInfo", {Variant(), Variant(), Variant(), Variant()}).result,
              i4(2));
    // An unknown name raises an error instead of giving an empty result, which would look like a
    // member that returns nothing.
    EXPECT_THROW(call(*regen, "NoSuchMember"), automation::Error);
}

TEST(Plugin, ExportsOnlyItsEntryPoints) {
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so the lookups below go
    // through this handle.
    void* library = ::dlopen(DAYGLYPH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* entry :
         {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"})
        EXPECT_NE(::dlsym(library, entry), nullptr) << entry;
    // These are mangled C++ names with each part preceded by its length, as in "5today". A lookup
    // also fails for a name that does not exist, so renaming one of these functions means updating
    // its entry here.
    for (const char* internal :
         {"_ZN8dayglyph11createRegenEv", "_ZN8dayglyph5todayEv", "_ZNK4host7Graphic4TypeEv"})
        EXPECT_EQ(::dlsym(library, internal), nullptr) << internal;
    const auto canUnload =
        reinterpret_cast<automation::DllCanUnloadNowFn>(::dlsym(library, "DllCanUnloadNow"));
    // The library declines to be unloaded even though this test holds no object from it.
    EXPECT_EQ(canUnload(), automation::plugin::kFalse);
    ::dlclose(library);
}

// Points a variable elsewhere for one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The value is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, since an empty value is not the
        // same as an unset one.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Plugin, SelfRegistrationIntoTheUsersRegistry) {
    // Only this test's own user registry counts here.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::filesystem::path dir = std::filesystem::path(home) / "selfregistration";
    std::filesystem::create_directories(dir);
    const std::string user = (dir / "user.reg").string();
    const std::string system = (dir / "system.reg").string();
    // Files left by an earlier run would make the class look registered from the start. Removing a
    // file that is not there is no error.
    std::filesystem::remove(user);
    std::filesystem::remove(system);
    // Both registries are redirected, since an entry in either could answer the lookup. The
    // objects restore the variables when the test ends, also when an ASSERT leaves it early.
    const ScopedEnv userRoot("QX_REGISTRY_USER", user);
    const ScopedEnv systemRoot("QX_REGISTRY_SYSTEM", system);
    // Other tests in this process do find the class, so its absence shows that the redirection is
    // in force before anything is written.
    ASSERT_FALSE(automation::classes::find("Todaymark.Regen"));

    void* library = ::dlopen(DAYGLYPH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto registerServer =
        reinterpret_cast<automation::DllRegisterServerFn>(::dlsym(library, "DllRegisterServer"));
    const auto unregisterServer = reinterpret_cast<automation::DllUnregisterServerFn>(
        ::dlsym(library, "DllUnregisterServer"));
    const auto getClassObject =
        reinterpret_cast<automation::DllGetClassObjectFn>(::dlsym(library, "DllGetClassObject"));

    EXPECT_EQ(registerServer(), automation::plugin::kOk);
    // Looked up by class id here, while the name is checked in the entry, so one registration is
    // seen to serve both keys.
    const auto r = automation::classes::find(kClassId);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->progId, "Todaymark.Regen");
    EXPECT_EQ(r->library, libraryPath());

    std::shared_ptr<automation::ClassFactory> factory;
    EXPECT_EQ(getClassObject(kClassId, &factory), automation::plugin::kOk);
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->createInstance()->typeName(), "_Regen");
    // The library hands out a factory for its own class id only and reports any other as not
    // available.
    EXPECT_EQ(getClassObject("{00000000-0000-0000-0000-000000000000}", &factory),
              automation::plugin::kClassNotAvailable);

    EXPECT_EQ(unregisterServer(), automation::plugin::kOk);
    // Unregistering has to remove both ways of finding the class, by name and by id.
    EXPECT_FALSE(automation::classes::find("Todaymark.Regen"));
    EXPECT_FALSE(automation::classes::find(kClassId));
    // The factory's code, its destructor included, lives in the library, so it must be released
    // before the library is closed.
    factory.reset();
    ::dlclose(library);
}

// Without the host's user interface the page cannot exist; its members say so instead of
// taking the host down.
TEST(Plugin, PageMembersWithoutAUserInterface) {
    const automation::ObjectRef regen = automation::createObject("Todaymark.Regen");
    testsupport::FakeHost fake;
    auto graphic = fake.object("Graphic");
    auto method = fake.object("RegenMethod");
    // Type and name are chosen so that the page would apply. The False further down therefore
    // comes from the lack of a user interface and not from an unsuitable graphic.
    graphic->returns("Type", Variant(u"GRAPHIC"));
    method->returns("Name", Variant(u"Todaymark.Regen"));

    // Members with no way to report failure in their answer raise an error, while PageControls can
    // simply say False.
    EXPECT_THROW(call(*regen, "GetPageInfo", {Variant(graphic), i4(0), Variant()}),
                 automation::Error);
    EXPECT_THROW(call(*regen, "PropertyPages", {Variant(method)}), automation::Error);
    for (const bool saving : {false, true})
        EXPECT_EQ(call(*regen, "PageControls",
                       {Variant(method), Variant(graphic), i4(1), Variant(saving)})
                      .result,
                  Variant(false));
    // With no window there is nothing to discard, so PageDone succeeds and a host can always
    // finish its sequence with it.
    EXPECT_EQ(call(*regen, "PageDone", {Variant(method)}).result, Variant());
}

}  // namespace
}  // namespace dayglyph::test

/*
 * Works as a scope guard: the constructor saves three environment variables and overrides them,
 * and the destructor restores them and deletes the folder. The environment is process-wide, so
 * objects may be nested but must not overlap otherwise.
 */
#pragma once

// Points both registry roots (and XDG_CONFIG_HOME) into a fresh temporary folder for one test.

#include <cstdlib>
#include <filesystem>
#include <string>

class TempRegistry {
  public:
    TempRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxreg.XXXXXX").string();
        // mkdtemp replaces the six X characters in place, hence the writable string.
        dir_ = ::mkdtemp(pattern.data());
        // Only names the files; neither is created, so tests can check whether the store did.
        user_ = dir_ / "user.reg";
        system_ = dir_ / "system.reg";
        saveAndSet("QX_REGISTRY_USER", user_.string(), savedUser_);
        saveAndSet("QX_REGISTRY_SYSTEM", system_.string(), savedSystem_);
        saveAndSet("XDG_CONFIG_HOME", (dir_ / "config").string(), savedConfig_);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;
    ~TempRegistry() {
        restore("QX_REGISTRY_USER", savedUser_);
        restore("QX_REGISTRY_SYSTEM", savedSystem_);
        restore("XDG_CONFIG_HOME", savedConfig_);
        // With an error code, a failed removal does not throw from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& user() const { return user_; }
    const std::filesystem::path& system() const { return system_; }

  private:
    struct Saved {
        // Tells an unset variable from one set to empty text.
        bool had = false;
        std::string value;
    };
    static void saveAndSet(const char* name, const std::string& value, Saved& saved) {
        if (const char* old = std::getenv(name)) saved = {true, old};
        ::setenv(name, value.c_str(), 1);
    }
    static void restore(const char* name, const Saved& saved) {
        if (saved.had)
            ::setenv(name, saved.value.c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path dir_, user_, system_;
    Saved savedUser_, savedSystem_, savedConfig_;
};

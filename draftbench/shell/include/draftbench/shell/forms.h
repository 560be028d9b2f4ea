#pragma once

#include <QWidget>
#include <vector>

namespace draftbench {

// The program's loaded windows, in the order they were loaded.
class Forms {
  public:
    static std::vector<QWidget*>& loaded();
    static void add(QWidget* form);
    static void remove(QWidget* form);
};

// Keeps a window in the list of loaded windows for its lifetime.
class LoadedForm {
  public:
    explicit LoadedForm(QWidget* form) : form_(form) { Forms::add(form); }
    ~LoadedForm() { Forms::remove(form_); }
    LoadedForm(const LoadedForm&) = delete;
    LoadedForm& operator=(const LoadedForm&) = delete;

  private:
    QWidget* form_;
};

// The program's version numbers and the texts built from them.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;
QString VersionText();
QString AppTitle();

}  // namespace draftbench

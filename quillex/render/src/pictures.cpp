#include "pictures.h"

#include <QFileInfo>
#include <QImageReader>

#include <map>
#include <mutex>

namespace quillex::render {

namespace {

// Where a picture named `file` is found, or empty.
QString located(const std::string& drawing, const std::string& file) {
    if (file.empty()) return {};
    const QString named = QString::fromStdString(file);
    if (QFileInfo(named).isAbsolute() && QFileInfo(named).isFile()) return named;
    if (drawing.empty()) return {};
    // Its last part, whichever system's separators the name uses.
    QString leaf = named;
    leaf.replace(QLatin1Char('\\'), QLatin1Char('/'));
    leaf = leaf.section(QLatin1Char('/'), -1);
    const QString folder = QFileInfo(QString::fromStdString(drawing)).absolutePath();
    QString relative = named;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& candidate :
         {folder + QLatin1Char('/') + relative, folder + QLatin1Char('/') + leaf})
        if (QFileInfo(candidate).isFile()) return candidate;
    return {};
}

}  // namespace

const QImage* pictureOf(const std::string& drawing, const std::string& file) {
    // Few pictures, each read once; kept (with those not found) while the program runs, up to
    // a bound beyond which the oldest reads are forgotten.
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, QImage> kept;
    constexpr std::size_t kMostKept = 32;
    const std::lock_guard hold(lock);
    const auto key = std::make_pair(drawing, file);
    auto found = kept.find(key);
    if (found == kept.end()) {
        if (kept.size() >= kMostKept) kept.clear();
        QImage image;
        if (const QString path = located(drawing, file); !path.isEmpty()) {
            QImageReader reader(path);
            reader.setAllocationLimit(256);  // megabytes: a damaged header asks no more
            image = reader.read();
        }
        found = kept.emplace(key, std::move(image)).first;
    }
    return found->second.isNull() ? nullptr : &found->second;
}

}  // namespace quillex::render

/*
 * Reads and edits INI-style profiles while keeping the lines an edit does not concern, comments
 * and line endings included. parse cuts the bytes into lines that each carry their own ending, the
 * lookups classify a line when they come to it, and bytes() joins everything again, so an
 * unchanged document gives back its input. getProfileString reads the file directly; editProfile
 * holds a lock while it reads, applies a change and writes the whole file.
 */
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "safewrite/atomicfile.h"
#include "safewrite/filelock.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

// The result is a view into the argument, not a copy, and lives only as long as that text.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool sameNameAnyCase(std::string_view a, std::string_view b) {
    // Equal bytes settle most lookups without a conversion to UTF-16. Unequal lengths do not rule
    // out a match, since the two cases of a letter can differ in their number of UTF-8 bytes.
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin())) return true;
    const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

// What one line of a profile is.
struct Entry {
    // Other stands for blank lines, comments and lines without an equals sign. The views below
    // point into the classified line and must not be used once its text has changed.
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // an entry's value, trimmed
};

Entry classify(std::string_view raw) {
    const std::string_view text = trim(raw);
    if (text.empty() || text.front() == ';') return {};
    // Tested before the equals sign, so "[a=b]" is a section. Text after the bracket is ignored
    // and a missing bracket is tolerated: "[ Main ] x" and "[Main" both name Main.
    if (text.front() == '[') {
        std::string_view name = text.substr(1);
        if (const auto close = name.find(']'); close != std::string_view::npos)
            name = name.substr(0, close);
        return {Entry::Section, trim(name), {}};
    }
    // The first equals sign divides the entry, so "a = b=c" has the key a and the value b=c.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    return {Entry::Key, trim(text.substr(0, equals)), trim(text.substr(equals + 1))};
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Cuts a text to at most `count` characters, never inside a surrogate pair.
QString cutToCharacters(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    qsizetype units = 0;
    // A surrogate pair counts as one character but two units. For a letter, a pair and another
    // letter, a count of 2 gives 3 units, and the pair stays whole.
    for (qsizetype chars = 0; units < text.size() && chars < count; ++chars)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The system's INI reading drops one pair of quotation marks around a value.
std::string_view unquote(std::string_view value) {
    // The length test keeps a lone quotation mark as it is. Only one matching pair goes: ""a""
    // becomes "a" with its inner marks.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

ProfileDocument ProfileDocument::parse(std::string_view bytes, Names names) {
    ProfileDocument doc;
    doc.names_ = names;
    // Editors that save UTF-8 often put a byte-order mark first; it is no part of the first line.
    if (bytes.starts_with(kByteOrderMark)) {
        doc.bom_ = true;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    bool eolChosen = false;
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = bytes.find_first_of("\r\n", start);
        // The rest without a line end becomes a last line with an empty ending, so bytes() adds
        // none. A file that does end in a line break gets no extra empty line.
        if (end == std::string_view::npos) {
            doc.lines_.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        // CR, LF and CRLF each end a line, as the system's INI functions take them.
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        const std::string_view eol = bytes.substr(end, crlf ? 2 : 1);
        // The first ending found is the one new lines will use; in a file of mixed endings the
        // other lines keep theirs.
        if (!eolChosen) {
            doc.eol_ = eol;
            eolChosen = true;
        }
        doc.lines_.push_back({std::string(bytes.substr(start, end - start)), std::string(eol)});
        start = end + eol.size();
    }
    return doc;
}

bool ProfileDocument::sameName(std::string_view a, std::string_view b) const {
    return names_ == Names::ExactCase ? a == b : sameNameAnyCase(a, b);
}

// Expects a trimmed name, since the names from classify are trimmed too. The index holds only
// until lines are inserted or erased.
std::optional<std::size_t> ProfileDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Entry line = classify(lines_[i].text);
        if (line.kind == Entry::Section && sameName(line.name, section)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileDocument::value(std::string_view section,
                                                  std::string_view key) const {
    const std::string_view wantedSection = trim(section);
    const std::string_view wantedKey = trim(key);
    bool inSection = false;
    for (const auto& raw : lines_) {
        const Entry line = classify(raw.text);
        if (line.kind == Entry::Section) {
            // Only the first section of a name counts, as the system's INI functions do.
            if (inSection) return std::nullopt;
            inSection = sameName(line.name, wantedSection);
        } else if (inSection && line.kind == Entry::Key && sameName(line.name, wantedKey)) {
            // An entry such as "key=" gives an empty string here, which callers can tell from the
            // nullopt of a missing key.
            return std::string(line.value);
        }
    }
    return std::nullopt;
}

bool ProfileDocument::setValue(std::string_view section, std::string_view key,
                               std::string_view value) {
    section = trim(section);
    key = trim(key);
    value = trim(value);
    // Refuses what would not read back as the same entry: a line break would start another line,
    // an equals sign would cut the key short, and a leading semicolon would make it a comment. The
    // document is still unchanged at this point. An equals sign in the value does no harm.
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value) || key.find('=') != std::string_view::npos ||
        section.find(']') != std::string_view::npos || key.front() == ';' || key.front() == '[')
        return false;
    const std::string entry = std::string(key) + "=" + std::string(value);

    // A last line without an ending gets one before anything follows it. A lone CR at the end
    // of a file whose lines end in CRLF is taken for a CRLF cut short, and completed.
    auto terminateLast = [this] {
        if (lines_.empty()) return;
        std::string& last = lines_.back().eol;
        if (last.empty()) last = eol_;
        if (last == "\r" && eol_ != "\r") last = "\r\n";
    };
    const std::optional<std::size_t> sectionLine = findSection(section);
    if (!sectionLine) {
        terminateLast();
        std::string header;
        header.reserve(section.size() + 2);
        header.append(1, '[').append(section).append(1, ']');
        lines_.push_back({std::move(header), eol_});
        lines_.push_back({entry, eol_});
        return true;
    }
    std::size_t lastEntry = *sectionLine;  // the new key goes after the section's last entry
    for (std::size_t i = *sectionLine + 1; i < lines_.size(); ++i) {
        const Entry line = classify(lines_[i].text);
        if (line.kind == Entry::Section) break;
        if (line.kind == Entry::Key && sameName(line.name, key)) {
            // Keeps the key as the file spells it. The new text is built in full before the
            // assignment overwrites the characters that line.name points to.
            lines_[i].text = std::string(line.name) + "=" + std::string(value);
            return true;
        }
        // Comments count here but blank lines do not. With [A], a=1, a blank line and [B] at 0 to
        // 3, lastEntry is 1, so the new key goes in at 2, above the blank line.
        if (!trim(lines_[i].text).empty()) lastEntry = i;
    }
    // Only when the new entry becomes the last line can the line before it lack an ending.
    if (lastEntry + 1 == lines_.size()) terminateLast();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry) + 1, {entry, eol_});
    return true;
}

// Takes out every entry of that name in the first matching section, whereas setValue changes only
// the first. False means that nothing was removed.
bool ProfileDocument::remove(std::string_view section, std::string_view key) {
    const std::optional<std::size_t> sectionLine = findSection(trim(section));
    if (!sectionLine) return false;
    key = trim(key);
    bool removed = false;
    for (std::size_t i = *sectionLine + 1; i < lines_.size();) {
        const Entry line = classify(lines_[i].text);
        if (line.kind == Entry::Section) break;
        if (line.kind == Entry::Key && sameName(line.name, key)) {
            // i stays put after an erase, because the next line has moved into its place. The line
            // before it exists in any case, as the search starts below the section header.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            // A lone CR must not meet the LF of an empty line that now follows it: the two
            // would read as one line end.
            if (i < lines_.size() && lines_[i - 1].eol == "\r" && lines_[i].text.empty() &&
                lines_[i].eol.starts_with('\n'))
                lines_[i - 1].eol = "\r\n";
        } else {
            ++i;
        }
    }
    return removed;
}

std::string ProfileDocument::bytes() const {
    std::string out(bom_ ? kByteOrderMark : std::string_view());
    for (const auto& line : lines_) out += line.text + line.eol;
    return out;
}

QString nativeProfilePath(const QString& path) {
    QString native = path;
    native.replace(u'\\', u'/');
    return native.isEmpty() ? native : QDir::cleanPath(native);
}

QString getProfileString(const QString& section, const QString& key, const QString& defaultValue,
                         int bufferSize, const QString& path) {
    // The size counts a terminating zero, as in a C buffer: 10 leaves room for 9 characters, and 1
    // gives an empty text.
    if (bufferSize < 1) return {};
    QString result = defaultValue;
    while (!result.isEmpty() && (result.back() == u' ' || result.back() == u'\t')) result.chop(1);
    QFile file(nativeProfilePath(path));
    // A file that is missing or cannot be opened leaves the default in place.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const auto doc = ProfileDocument::parse(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // An entry with an empty value replaces the default with empty text; only a missing one
        // keeps it.
        if (auto found = doc.value(utf8(section), utf8(key)))
            result = QString::fromStdString(std::string(unquote(*found)));
    }
    return cutToCharacters(result, bufferSize - 1);
}

bool editProfile(const std::string& file, ProfileDocument::Names names,
                 const std::function<bool(ProfileDocument&)>& change, std::string* failure) {
    auto failed = [failure](std::string why) {
        if (failure) *failure = std::move(why);
        return false;
    };
    try {
        // Lives through reading, changing and writing, so that another edit under the same lock
        // cannot slip in between and be lost.
        const safewrite::FileLock lock(file);
        const QString name = QFile::decodeName(file.c_str());
        // Stays empty when there is no file yet, so the change starts from an empty document and
        // the write creates the file.
        QByteArray existing;
        if (QFileInfo::exists(name)) {
            // A file that exists but cannot be read must not be replaced by one value alone.
            QFile in(name);
            if (in.open(QIODevice::ReadOnly)) existing = in.readAll();
            if (in.error() != QFileDevice::NoError)
                return failed("cannot read \"" + file + "\": " + in.errorString().toStdString());
        }
        auto doc = ProfileDocument::parse(
            std::string_view(existing.constData(), static_cast<std::size_t>(existing.size())),
            names);
        // A refused change writes nothing and leaves the failure text alone, which sets it apart
        // from a read or write error.
        if (!change(doc)) return false;
        safewrite::writeFile(file, doc.bytes());
        return true;
    } catch (const safewrite::Error& e) {
        // Only safewrite's errors become a false result; an exception of another type from the
        // change goes on to the caller.
        return failed(e.what());
    }
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path) {
    if (path.isEmpty()) return false;
    // encodeName here matches the decodeName in editProfile, so the path keeps its characters on
    // the way through std::string.
    return editProfile(
        QFile::encodeName(nativeProfilePath(path)).toStdString(), ProfileDocument::Names::AnyCase,
        [&](ProfileDocument& doc) { return doc.setValue(utf8(section), utf8(key), utf8(value)); });
}

}  // namespace platform

#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/dispatch.h"

namespace automation::remote {

// The objects this process sent to other connections that have no lasting path of their own:
// each lives, under a path of its number, while a connection that received it holds it. A
// holder gives back as many sendings as it has seen, so one still in flight keeps the object.
class HeldObjects {
  public:
    explicit HeldObjects(QString prefix) : prefix_(std::move(prefix)) {}
    HeldObjects(const HeldObjects&) = delete;
    HeldObjects& operator=(const HeldObjects&) = delete;

    // The path `holder` receives `object` under, with one more sending counted for it; the
    // object's number goes to `sent`, for a rollback when the message is not sent after all.
    std::string hold(const ObjectRef& object, const QString& holder,
                     std::vector<std::pair<std::uint64_t, QString>>& sent);
    // The object at a held path; nullptr when the path is no held one. Raises for one released.
    ObjectRef at(std::string_view path) const;
    // The held number of `object`, if it is held.
    const std::uint64_t* numberOf(const ObjectRef& object) const;
    // Gives back `sendings` of `holder`'s (0: all of them); true when nobody holds it now.
    bool release(std::uint64_t number, const QString& holder, std::uint64_t sendings);
    // Lets go of all `holder` holds; how many objects nobody holds now.
    std::size_t releaseAllOf(const QString& holder);
    // What `holder` holds, with each one's path, for as long as `visit` answers true.
    void forEachOf(const QString& holder,
                   const std::function<bool(const QString& path, const ObjectRef&)>& visit) const;
    // Objects held, each counted once per holder.
    std::size_t count() const;
    // Drops every object, after the table is empty (an object's destructor may call back).
    void clear();

  private:
    struct Held {
        ObjectRef object;
        QHash<QString, std::uint64_t> holders;  // sendings to each holder, not yet given back
    };
    QString prefix_;
    std::uint64_t next_ = 1;
    std::unordered_map<std::uint64_t, Held> held_;
    std::unordered_map<const Dispatch*, std::uint64_t> numbers_;
    QHash<QString, QSet<std::uint64_t>> byHolder_;
};

}  // namespace automation::remote

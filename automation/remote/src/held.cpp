/*
 * Keeps objects alive while other connections hold them, by counting how often each was sent to
 * each holder. Three tables must agree: held_ by number, numbers_ by object address and byHolder_
 * by holder. hold fills them, release takes an entry out once its last holder is gone, and at
 * leads from a received path back to the object.
 */
#include "held.h"

#include <charconv>

#include "automation/error.h"

namespace automation::remote {

std::string HeldObjects::hold(const ObjectRef& object, const QString& holder,
                              std::vector<std::pair<std::uint64_t, QString>>& sent) {
    // An object already held keeps its number, so every holder sees the same path. A new one takes
    // next_, which only rises, so a released path does not come to name another object.
    auto [it, isNew] = numbers_.try_emplace(object.get(), next_);
    if (isNew) held_.emplace(next_++, Held{object, {}});
    ++held_.at(it->second).holders[holder];
    byHolder_[holder].insert(it->second);
    sent.emplace_back(it->second, holder);
    return (prefix_ + QString::number(it->second)).toStdString();
}

ObjectRef HeldObjects::at(std::string_view path) const {
    const std::string prefix = prefix_.toStdString();
    if (!path.starts_with(prefix)) return nullptr;
    std::uint64_t number = 0;
    const std::string_view digits = path.substr(prefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest of the path must be a number: "7x", an empty rest or a value too large for 64
    // bits raises the same error as a released number.
    auto it = ec == std::errc() && end == digits.data() + digits.size() ? held_.find(number)
                                                                        : held_.end();
    if (it == held_.end())
        throw Error(Error::kObjectNotSet,
                    "The object " + std::string(path) +
                        " was released: the connection that received it released it or "
                        "closed (objects without an identity live while a connection holds "
                        "them)");
    return it->second.object;
}

const std::uint64_t* HeldObjects::numberOf(const ObjectRef& object) const {
    auto it = numbers_.find(object.get());
    return it == numbers_.end() ? nullptr : &it->second;
}

bool HeldObjects::release(std::uint64_t number, const QString& holder, std::uint64_t sendings) {
    auto it = held_.find(number);
    if (it == held_.end()) return false;
    auto count = it->second.holders.find(holder);
    if (count == it->second.holders.end()) return false;
    // With 3 sendings counted, giving back 2 leaves 1 and the holder stays; giving back 3, more
    // than 3, or 0 removes the holder.
    if (sendings != 0 && sendings < *count) {
        *count -= sendings;
        return false;
    }
    it->second.holders.erase(count);
    if (auto h = byHolder_.find(holder); h != byHolder_.end()) {
        h->remove(number);
        if (h->isEmpty()) byHolder_.erase(h);
    }
    if (!it->second.holders.isEmpty()) return false;
    ObjectRef keep = std::move(it->second.object);
    numbers_.erase(keep.get());
    held_.erase(it);
    return true;  // `keep` goes last, after the table is consistent again
}

std::size_t HeldObjects::releaseAllOf(const QString& holder) {
    std::size_t gone = 0;
    // A copy, because release removes numbers from the holder's set, and finally the set itself,
    // while the loop runs.
    const QSet<std::uint64_t> numbers = byHolder_.value(holder);
    for (std::uint64_t number : numbers) gone += release(number, holder, 0) ? 1 : 0;
    return gone;
}

void HeldObjects::forEachOf(
    const QString& holder,
    const std::function<bool(const QString& path, const ObjectRef&)>& visit) const {
    // The numbers are a copy too, but held_.at raises if visit has released an object still to
    // come.
    for (std::uint64_t number : byHolder_.value(holder))
        if (!visit(prefix_ + QString::number(number), held_.at(number).object)) return;
}

std::size_t HeldObjects::count() const {
    std::size_t n = 0;
    for (const auto& numbers : byHolder_) n += static_cast<std::size_t>(numbers.size());
    return n;
}

void HeldObjects::clear() {
    // The objects are destroyed when this local goes out of scope. next_ is not reset, so later
    // paths do not repeat earlier ones.
    auto held = std::move(held_);
    held_.clear();
    numbers_.clear();
    byHolder_.clear();
}

}  // namespace automation::remote

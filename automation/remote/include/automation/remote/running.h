#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/dispatch.h"
#include "automation/variant.h"

// Running objects: a process registers an object under a name on the user's D-Bus session bus;
// other processes of the same user (and any tool that speaks D-Bus) attach to it by that name
// and call it.
//
// - The name is used as the well-known bus name as it stands ("Quillex.Application"), so it
//   must be a valid D-Bus bus name: two or more dot-separated elements of ASCII letters,
//   digits, '_' or '-', none starting with a digit; anything else raises "Invalid procedure
//   call". A second process registering a name already owned waits in the bus's queue and
//   takes the name over when the first owner goes.
// - Every object has an object path: the registered object the name's elements
//   (/Quillex/Application), objects with an identity of their own a path below it named by
//   the registering process (ObjectNaming), any other object a path under
//   /org/quillex/Automation1/Held/ that lives while a connection that received it holds it
//   (until it calls Release on it or disconnects). docs/scripting.md describes the interfaces.
// - Both sides need a QCoreApplication (or QApplication) and must call from its thread. The
//   registering process serves calls from its event loop; a process that calls out keeps
//   serving calls back into its own objects while it waits (user input stays queued), and no
//   call waits longer than the call timeout.
// - Only callers running under the same user id are served, and a proxy only talks to a
//   process of the same user. Processes of this library talk over a private socket of the
//   registering process when they can, and over the bus otherwise.
//
// Failures are automation::Error: 462 when no process holds the name, when the process has
// gone or when it does not answer within the call timeout (each says which); 70 for a peer of
// another user; 440 for a message that is malformed or exceeds the limits; any other number
// is the callee's own error, with its description and source.
namespace automation {

// Names the objects with an identity of their own below the registered object's path, and
// finds them again, so that a path stays valid from one connection to the next while its
// entity exists.
class ObjectNaming {
  public:
    virtual ~ObjectNaming() = default;
    // The path below the registered object ("Drawing/2/Graphic/17"); empty when the object
    // has no identity of its own. Elements are of [A-Za-z0-9_].
    virtual std::string pathOf(const Dispatch& object) const = 0;
    // The object at such a path; raises automation::Error (kEntityGone for an entity deleted
    // or closed) when there is none.
    virtual ObjectRef objectAt(std::string_view path) const = 0;

    // One page of the names of the nodes right below a path ("" is the registered object),
    // for tools that walk the tree. A node need not be an object ("Drawing/2/Graphic" holds the
    // graphics). `cursor` is empty for the first page, else the `next` of the page before;
    // `next` is empty after the last page. Raises like objectAt for a path of nothing.
    struct ChildPage {
        std::vector<std::string> names;
        std::string next;
    };
    virtual ChildPage children(std::string_view path, std::string_view cursor,
                               std::size_t count) const = 0;

    // What changed in the tree since the last look, for change signals. Asked after calls are
    // answered and now and then, so it must be cheap when nothing changed; paths are below the
    // registered object as above.
    struct Changes {
        std::vector<std::string> added;                         // objects that came
        std::vector<std::pair<std::string, std::string>> gone;  // (path, type name) that went
        // Objects with a property changed, and the names of those properties.
        std::vector<std::pair<std::string, std::vector<std::string>>> properties;
        // Objects edited, one entry per batch of edits, with the object's revision.
        std::vector<std::pair<std::string, std::uint64_t>> edited;
        bool empty() const {
            return added.empty() && gone.empty() && properties.empty() && edited.empty();
        }
    };
    virtual Changes changes() const { return {}; }
};

void registerActiveObject(std::string_view name, ObjectRef object,
                          std::shared_ptr<const ObjectNaming> naming = {});
void revokeActiveObject(std::string_view name);
// A proxy to the object registered under `name` by a running process (or the object itself
// when this process registered it). Raises Error::kNotRunning when no process holds the name.
ObjectRef getActiveObject(std::string_view name);

namespace remote {
// How long a call waits for its answer before failing (default 25 s).
void setCallTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds callTimeout();

// Whether proxies may use the private socket of the registering process (default true);
// with false they talk over the bus only.
void setPeerToPeer(bool enabled);

// Whether calls through this proxy go over the private socket of the process that serves it.
bool talksPrivately(const ObjectRef& proxy);

// Sends the change signals of what changed in the registered trees since the last look, now
// rather than at the next look (one follows every burst of calls answered, and every 250 ms).
void announceChanges();

// Marks the application's thread busy with a long task (reading a large drawing) while it
// lives: calls from other processes that the task's event processing meets are answered at
// once with kCallRejected, naming the call being answered and `doing`, instead of waiting
// past their timeout for the task's end; calls that expect no answer wait for it.
class Busy {
  public:
    explicit Busy(std::string_view doing);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    bool marked_ = false;
};

// Diagnostics: objects this process holds for other connections (one per object and
// connection), not yet released.
std::size_t exportedHandleCount();
// Peers (other processes) this process currently holds proxies to.
std::size_t peerCount();
}  // namespace remote

}  // namespace automation

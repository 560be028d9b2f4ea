#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "automation/variant.h"

// Running objects: a process registers an object under a name on the user's D-Bus session bus;
// other processes of the same user attach to it by that name and call it through a Dispatch
// proxy.
//
// - The name is used as the well-known bus name as it stands ("Quillex.Application"), so it
//   must be a valid D-Bus bus name: two or more dot-separated elements of ASCII letters,
//   digits, '_' or '-', none starting with a digit; anything else raises "Invalid procedure
//   call". A second process registering a name already owned waits in the bus's queue and
//   takes the name over when the first owner goes.
// - Both sides need a QCoreApplication (or QApplication) and must call from its thread. The
//   registering process serves calls from its event loop; a process that calls out keeps
//   serving calls back into its own objects while it waits (user input stays queued).
// - Objects cross as handles owned by the peer connection that received them. A handle
//   lives while the receiving side holds its proxy and ends when the proxy is released or
//   that peer disconnects. Revoking a name stops new attaches; existing handles stay valid.
// - Only callers running under the same user id are served.
//
// Failures are automation::Error: 462 when no process holds the name, when the process has
// gone or when it does not answer within the call timeout (each says which); 70 for a peer of
// another user; 440 for a message that is malformed or exceeds the limits of wire.h; any
// other number is the callee's own error, with its description and source.
namespace automation {

void registerActiveObject(std::string_view name, ObjectRef object);
void revokeActiveObject(std::string_view name);
// A proxy to the object registered under `name` by a running process (or the object itself
// when this process registered it). Raises Error::kNotRunning when no process holds the name.
ObjectRef getActiveObject(std::string_view name);

namespace remote {
// How long a call waits for its answer before failing (default 25 s).
void setCallTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds callTimeout();

// Diagnostics: handles this process has handed out and not yet seen released, over all peers.
std::size_t exportedHandleCount();
// Peers (other processes) this process currently holds state for.
std::size_t peerCount();
}  // namespace remote

}  // namespace automation

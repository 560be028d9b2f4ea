#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "automation/dispatch.h"
#include "automation/remote/wire.h"

namespace automation::remote {

class RemoteObject;

// What this process holds for one other process on the bus: the handles it gave that peer
// (exports, kept alive here) and the proxies it holds to the peer's objects (imports).
class Peer final : public std::enable_shared_from_this<Peer>, public ObjectCodec {
  public:
    enum class Trust { Unknown, SameUser, Refused };

    Peer(QString service, std::string label);
    ~Peer();

    const QString& service() const noexcept { return service_; }
    // How errors name the peer: "Quillex.Application" or "the calling process :1.7".
    const std::string& label() const noexcept { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    Trust trust = Trust::Unknown;

    bool gone() const noexcept { return gone_; }
    // The peer left the bus: every handle it held is released, its proxies fail from now on.
    void drop();

    Handle exportObject(const ObjectRef& object) override;
    ObjectRef importObject(const Handle& handle) override;

    // The object behind a handle this peer was given; raises for an unknown handle.
    ObjectRef exported(std::uint64_t id) const;
    void release(std::uint64_t id, std::uint64_t count);
    void forgetImport(std::uint64_t id);
    std::size_t exportCount() const noexcept { return exports_.size(); }

    // Exports made while encoding one message; undone when the message is never sent.
    std::size_t journalMark() const noexcept { return journal_.size(); }
    void rollback(std::size_t mark);
    void commit(std::size_t mark) { journal_.resize(mark); }

  private:
    struct Export {
        ObjectRef object;
        std::uint64_t refs = 0;
    };

    QString service_;
    std::string label_;
    bool gone_ = false;
    std::uint64_t next_ = 1;
    std::unordered_map<std::uint64_t, Export> exports_;
    std::unordered_map<const Dispatch*, std::uint64_t> ids_;
    std::unordered_map<std::uint64_t, std::weak_ptr<RemoteObject>> imports_;
    std::vector<std::uint64_t> journal_;
};

// A proxy to an object of another process; its calls travel over the bus.
class RemoteObject final : public Dispatch {
  public:
    RemoteObject(std::shared_ptr<Peer> peer, std::uint64_t id, std::string typeName);
    ~RemoteObject() override;

    Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) override;
    std::string_view typeName() const override { return typeName_; }

    Peer& peer() const noexcept { return *peer_; }
    std::uint64_t id() const noexcept { return id_; }
    // The peer counts each time it sent this handle; the release gives them all back.
    void addReceipt() noexcept { ++receipts_; }

  private:
    std::shared_ptr<Peer> peer_;
    std::uint64_t id_;
    std::uint64_t receipts_ = 1;
    std::string typeName_;
};

}  // namespace automation::remote

#include "hostapp.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "automation/error.h"
#include "automation/remote/running.h"
#include "changetracker.h"
#include "quillex/file/qxd.h"
#include "quillex/objects/host.h"

namespace quillex::app {

namespace {
// Drawings, graphics, views, blocks and properties keep one path while they exist, so that a
// path from one shell command works in the next.
class HostNaming final : public automation::ObjectNaming {
  public:
    explicit HostNaming(automation::ObjectRef application) : application_(std::move(application)) {}
    std::string pathOf(const automation::Dispatch& object) const override {
        return objects::identityPath(application_, object);
    }
    automation::ObjectRef objectAt(std::string_view path) const override {
        return objects::objectAtIdentityPath(application_, path);
    }
    ChildPage children(std::string_view path, std::string_view cursor,
                       std::size_t count) const override {
        auto page = objects::childrenAtIdentityPath(application_, path, cursor, count);
        return {std::move(page.names), std::move(page.next)};
    }
    Changes changes() const override {
        engine::Application* engine = objects::engineOf(application_);
        return engine && !engine->hasQuit() ? tracker_.look(*engine) : Changes{};
    }

  private:
    automation::ObjectRef application_;
    mutable ChangeTracker tracker_;  // what the last look saw: no part of the naming
};
}  // namespace

HostApp::HostApp() : application_(objects::createApplication()) {
    // Quit may arrive over the bus in any call; the engine only records it.
    watch_.setInterval(100);
    connect(&watch_, &QTimer::timeout, this, [this] {
        if (hasQuit()) {
            watch_.stop();
            emit quitRequested();
        }
    });
    watch_.start();
    // A read that takes long (a client opening a large drawing) answers the other clients
    // as it goes, with a refusal that says what the host is busy with.
    file::setThreadProgress([](std::int64_t done, std::int64_t total) {
        answerWhileReading(done, total);
        return true;
    });
}

void answerWhileReading(std::int64_t done, std::int64_t total) {
    const std::int64_t percent = total > 0 ? done * 100 / total : 0;
    automation::remote::Busy busy("reading a drawing, " + std::to_string(percent) + "% done");
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HostApp::registerRunning() {
    if (registered_) return;
    try {
        automation::registerActiveObject(kRunningName, application_.object(),
                                         std::make_shared<HostNaming>(application_.object()));
        registered_ = true;
    } catch (const automation::Error& e) {
        // Without a session bus the program still works, only not for other processes.
        std::fprintf(stderr, "quillex: not registered as %s: %s\n", kRunningName,
                     e.description().c_str());
    }
}

HostApp::~HostApp() {
    if (registered_) {
        try {
            automation::revokeActiveObject(kRunningName);
        } catch (const automation::Error&) {
        }
    }
    if (!hasQuit()) {
        try {
            application_.call("Quit");
        } catch (const automation::Error&) {
        }
    }
}

bool HostApp::hasQuit() const {
    const engine::Application* engine = objects::engineOf(application_.object());
    return engine == nullptr || engine->hasQuit();
}

}  // namespace quillex::app

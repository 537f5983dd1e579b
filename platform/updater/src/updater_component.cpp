/*
 * Exposes the updater to the page as the commands check, download, install and
 * download_and_install, each run on a worker thread. initialise must run first: it reads the
 * settings, fixes the environment from the package identity and build settings, and creates the
 * HTTPS client the commands use. check registers an UpdateResource and returns its id, and the
 * other commands look the resource up by that id. download streams progress events and verifies
 * the signature, and install writes the installer, launches it and exits the application. The
 * verified bytes wait in the resource between download and install.
 */
#include "platform/updater/updater_component.hpp"

#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/app/application.hpp"
#include "platform/app/exit_code.hpp"
#include "platform/app/process_image.hpp"
#include "platform/updater/installer.hpp"
#include "platform/updater/minisign.hpp"
#include "platform/updater/update_check.hpp"
#include "platform/updater/update_download.hpp"
#include "platform/updater/windows_installer_command.hpp"

#ifndef VEVURU_UPDATER_TARGET
#error "VEVURU_UPDATER_TARGET names the platform in the feed, such as linux-x86_64 (build setting)"
#endif

namespace vevuru::platform::updater {

namespace {

constexpr std::string_view kName = "updater";

std::optional<std::string> stampedInstallerKind() {
#ifdef VEVURU_INSTALLER_KIND
  // Set at build time; without it the installer kind stays empty, and the bundle_type placeholder
  // becomes an empty text.
  return VEVURU_INSTALLER_KIND;
#else
  return std::nullopt;
#endif
}

// The shell-side update object that the page holds by resource id.
class UpdateResource final : public platform::Resource {
 public:
  explicit UpdateResource(Update update) : update_(std::move(update)) {}

  const Update& update() const { return update_; }

  void keepDownload(std::vector<std::uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    downloaded_ = std::move(bytes);
  }
  std::optional<std::vector<std::uint8_t>> takeDownload() {
    const std::lock_guard lock(mutex_);
    // Leaves the resource empty, so each download serves one install, and a second install needs a
    // new download.
    return std::exchange(downloaded_, std::nullopt);
  }

 private:
  const Update update_;
  // Guards downloaded_, since download and install run on worker threads and may overlap.
  std::mutex mutex_;
  std::optional<std::vector<std::uint8_t>> downloaded_;  // verified, waiting for "install"
};

class UpdaterComponent final : public platform::Component {
 public:
  UpdaterComponent() : Component(std::string(kName)) {
    asyncCommand("check", [this](const platform::CommandCall& call) { check(call); });
    asyncCommand("download", [this](const platform::CommandCall& call) {
      auto resource = updateOf(call);
      // The download is verified before it is stored, so install only receives bytes that passed
      // the signature check.
      resource->keepDownload(download(call, *resource));
      call.resolve();
    });
    asyncCommand("install", [this](const platform::CommandCall& call) {
      auto resource = updateOf(call);
      const auto bytes = resource->takeDownload();
      // Fails when no download was stored, or when a previous install has already taken it.
      if (!bytes) throw std::runtime_error("the update has not been downloaded");
      install(call, *resource, *bytes);
    });
    asyncCommand("download_and_install", [this](const platform::CommandCall& call) {
      auto resource = updateOf(call);
      // Downloads, verifies and installs in one call, without storing the bytes on the resource.
      install(call, *resource, download(call, *resource));
    });
  }

  void initialise(platform::Application& app) override {
    const auto& plugins = app.context().config.plugins;
    const auto section = plugins.find(std::string(kName));
    // Without its section the updater refuses to start, so a missing section fails at
    // initialisation instead of at the first check.
    if (section == plugins.end())
      throw std::invalid_argument("the configuration has no updater section");
    settings_ = UpdateSettings::read(section->second);
    const auto& identity = app.context().package;
    environment_ = {identity.name, identity.version, VEVURU_UPDATER_TARGET, stampedInstallerKind()};
    // The client is created last because it needs the test CA path from the settings; the commands
    // dereference client_ and so rely on initialise having run.
    client_.emplace("vevuru-updater/" + identity.version.toString(),
                    settings_.testCertificateAuthority);
  }

 private:
  using Work = std::function<void(const platform::CommandCall&)>;

  // Runs the command on a worker thread; whatever it throws becomes the call's failure text.
  void asyncCommand(std::string name, Work work) {
    define(std::move(name), [work = std::move(work)](platform::CommandCall& call) {
      // The call and the work are copied into the worker, so they outlive the handler that spawned
      // it.
      call.app().workers().spawn([work, call] {
        try {
          work(call);
        } catch (const std::exception& failure) {
          call.reject(failure.what());
        }
      });
    });
  }

  void check(const platform::CommandCall& call) const {
    const auto update =
        checkForUpdate(*client_, settings_, environment_, CheckOptions::read(call.args()));
    // No update resolves with null and creates no resource.
    if (!update) return call.resolve(nullptr);
    const auto rid = call.app().resources().add(std::make_shared<UpdateResource>(*update));
    call.resolve(update->metadata(rid));
  }

  static std::shared_ptr<UpdateResource> updateOf(const platform::CommandCall& call) {
    const auto it = call.args().find("rid");
    std::shared_ptr<UpdateResource> resource;
    // Only an unsigned number is looked up, and the cast rejects a resource of another kind; both
    // cases fall through to the same error.
    if (it != call.args().end() && it->is_number_unsigned()) {
      resource = std::dynamic_pointer_cast<UpdateResource>(
          call.app().resources().get(it->get<platform::ResourceTable::Id>()));
    }
    if (!resource) {
      // Names the rid as it was given, such as "abc" for a text, or "none" when it is missing.
      const auto rid = it == call.args().end() ? std::string("none") : it->dump();
      throw std::invalid_argument("resource id " + rid + " names no update");
    }
    return resource;
  }

  // The verified installer; the page hears its progress on the channel "onEvent". Whatever the
  // command answers, failures included, reaches the page after every event of the download.
  std::vector<std::uint8_t> download(const platform::CommandCall& call,
                                     const UpdateResource& resource) const {
    const auto channel = call.channel("onEvent");
    const auto options = RequestOptions::read(call.args());
    std::vector<std::uint8_t> bytes;
    try {
      bytes = downloadUpdate(
          *client_, resource.update(), options,
          {
              .started =
                  [&](std::optional<std::uint64_t> length) {
                    channel.send({{"event", "Started"},
                                  {"data",
                                   {{"contentLength",
                                     length ? nlohmann::json(*length) : nlohmann::json()}}}});
                  },
              .progress =
                  [&](std::size_t piece) {
                    channel.send({{"event", "Progress"}, {"data", {{"chunkLength", piece}}}});
                  },
              .finished =
                  [&] {
                    channel.send({{"event", "Finished"}});
                  },
          });
    } catch (...) {
      endEvents(call, channel);
      throw;
    }
    endEvents(call, channel);
    // Verification comes after the events have ended, so a bad signature is reported only once the
    // page has every progress event.
    verifyDownload(bytes, resource.update().signature, settings_.pubkey);
    return bytes;
  }

  // Ends the download's events and waits for the page's word that it has them: the answer, or
  // the end of the process, must not overtake them.
  static void endEvents(const platform::CommandCall& call, const platform::Channel& channel) {
    channel.close();
    // Waits using the downloadEvents setting from the page waits.
    call.app().channels()->waitUntilReceived(call.app().context().pageWaits.downloadEvents);
  }

  // Starts the installer with the install mode's arguments, without waiting for it, and ends the
  // application; the installer takes over from here.
  void install(const platform::CommandCall& call, const UpdateResource& resource,
               const std::vector<std::uint8_t>& bytes) const {
    const auto& update = resource.update();
    const auto program =
        prepareInstaller(bytes, environment_.appName + "-" + update.version.toString());
    const auto self = platform::ProcessImage::current();
    const std::vector<std::string> appArguments(
        self.arguments.begin() + (self.arguments.empty() ? 0 : 1), self.arguments.end());
    // The installer's first argument is its own path, serving as its program name.
    platform::ProcessImage installer{program, {program.string()}};
    for (auto& argument : nsisArguments(settings_.installMode, appArguments))
      installer.arguments.push_back(std::move(argument));
    platform::launch(installer);
    // No answer is sent to the call; the application exits instead.
    call.app().exit(platform::kExitSuccess);
  }

  UpdateSettings settings_;
  UpdaterEnvironment environment_;
  std::optional<HttpsClient> client_;
};

}  // namespace

std::shared_ptr<platform::Component> createUpdaterComponent() {
  return std::make_shared<UpdaterComponent>();
}

}  // namespace vevuru::platform::updater

/*
 * Builds the analytics pipeline around one shared store and takes it down again. Start opens the
 * store, replaces a damaged one, clears it when consent is absent, then starts the writer and
 * uploader and registers the event generator last, once everything behind it is running. Stop goes
 * the other way, beginning with the generator.
 */
#include "native/analytics_service.h"

#include "engine/core/log.h"
#include "engine/native/native_class.h"
#include "engine/store/move_aside.h"
#include "engine/store/settings_store.h"

namespace native {

AnalyticsService::~AnalyticsService() { Stop(); }

bool AnalyticsService::ConsentGiven() { return engine::SettingsStore::GetInt(kConsentKey) == 1; }

UploadSettings AnalyticsService::ReadUploadSettings() {
  return {engine::SettingsStore::GetInt(kUploadKey) == 1, engine::SettingsStore::GetString(kUploadUrlKey)};
}

bool AnalyticsService::Start(const std::string& path) {
  Stop();
  store_ = std::make_shared<AnalyticsStore>();
  // An opened store is checked for damage; one that failed to open counts as damaged only if the
  // failure itself says so. Other failures leave the file where it is.
  bool opened = store_->Open(path);
  // A damaged store would fail every later run too: it is moved aside, once, for a fresh one.
  if (opened ? !store_->Damage().empty() : store_->OpenFoundDamage()) {
    store_->Close();
    std::string problem;
    const std::string aside = engine::MoveAside(path, problem);
    if (aside.empty()) {
      engine::Log::Error("AnalyticsService: " + path + " is damaged and could not be moved aside: " + problem);
      opened = false;
    } else {
      engine::Log::Warning("AnalyticsService: " + path + " is damaged; moved it to " + aside +
                           " and started an empty store");
      opened = store_->Open(path);
    }
  }
  // Events kept under a consent withdrawn since (while the app was closed) are forgotten now.
  if (opened && !ConsentGiven()) store_->Clear();
  writer_ = std::make_shared<AnalyticsWriter>(store_, ConsentGiven);
  // The uploader receives the functions, not their present answers, so it can ask for the current
  // settings and consent later.
  uploader_ = std::make_unique<AnalyticsUploader>(store_, ReadUploadSettings, ConsentGiven);
  writer_->Start();
  uploader_->Start();
  engine::NativeClass::Register(AnalyticsEventGenerator::kClassName,
                                std::make_shared<AnalyticsEventGenerator>(writer_, ConsentGiven));
  return opened;
}

void AnalyticsService::Stop() {
  // A set store_ marks a running service, so Stop does nothing before the first Start or when
  // called twice, as Start and the destructor may do.
  if (!store_) return;
  engine::NativeClass::Unregister(AnalyticsEventGenerator::kClassName);
  // The writer still has queued rows to store, so it must end before the store closes.
  writer_->Stop();
  uploader_->Stop();
  store_->Close();
  uploader_.reset();
  writer_.reset();
  store_.reset();
}

}  // namespace native

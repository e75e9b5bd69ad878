#pragma once
// The desktop analytics service as the app runs it: the store in the persistent folder, its writer
// and upload threads, and the event generator registered as "com.qtx.analytics.EventGenerator".
// Consent is the settings key "twindeck.consent.base" (1 accepted, 2 declined, missing: not asked
// yet); only 1 keeps rows. Upload is off unless "twindeck.analytics.upload" is 1, and goes to
// "twindeck.analytics.uploadUrl". Start and Stop on the main thread.
#include <memory>
#include <string>

#include "native/analytics_event_generator.h"
#include "native/analytics_store.h"
#include "native/analytics_uploader.h"
#include "native/analytics_writer.h"

namespace native {

class AnalyticsService {
 public:
  static constexpr const char* kConsentKey = "twindeck.consent.base";
  static constexpr const char* kUploadKey = "twindeck.analytics.upload";
  static constexpr const char* kUploadUrlKey = "twindeck.analytics.uploadUrl";

  ~AnalyticsService();

  // False when the store could not be opened; the class is registered either way (events then go
  // nowhere, and the bridge still sees a working native side). A damaged store is moved aside
  // ("<path>.corrupt-<time>", with a warning) and replaced by an empty one.
  bool Start(const std::string& path = AnalyticsStore::DefaultPath());
  // Unregisters the class, stores what is queued and ends both threads.
  void Stop();

  static bool ConsentGiven();
  static UploadSettings ReadUploadSettings();

  AnalyticsStore& store() { return *store_; }
  AnalyticsWriter& writer() { return *writer_; }
  AnalyticsUploader& uploader() { return *uploader_; }

 private:
  std::shared_ptr<AnalyticsStore> store_;
  std::shared_ptr<AnalyticsWriter> writer_;
  std::unique_ptr<AnalyticsUploader> uploader_;
};

}  // namespace native

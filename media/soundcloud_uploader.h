#pragma once
// The upload form for a track: the field "title" and the file part "asset_data". Nothing sends it
// yet (the service's upload endpoint is not part of this client).
#include <string>

#include "engine/web/http_request.h"

namespace media {

class SoundCloudUploader {
 public:
  static engine::HttpRequest Upload(const std::string& filePath, const std::string& trackName);
};

}  // namespace media

/*
 * Builds a multipart POST request from a track's name and the path of its file, leaving the url
 * unset and the file unopened.
 */
#include "media/soundcloud_uploader.h"

#include <filesystem>

#include "media/soundcloud_request.h"

namespace media {

engine::HttpRequest SoundCloudUploader::Upload(const std::string& filePath, const std::string& trackName) {
  engine::HttpRequest request;
  request.method = "POST";
  request.headers = {{"User-Agent", SoundCloudRequest::kUserAgent}};
  engine::HttpFormPart title;
  title.name = "title";
  title.value = trackName;
  engine::HttpFormPart asset;
  asset.name = "asset_data";
  asset.filePath = filePath;
  // Only the last path component becomes the file name: "/music/a.mp3" gives "a.mp3".
  asset.fileName = std::filesystem::path(filePath).filename().string();
  asset.contentType = "application/octet-stream";
  request.multipart = {title, asset};
  return request;
}

}  // namespace media

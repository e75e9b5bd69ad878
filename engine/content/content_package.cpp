/*
 * Holds the facts of one unpacked package, fixed at construction, and hands its folder to
 * Resources; Mount() and Unmount() pass the same string, so they name the same root.
 */
#include "engine/content/content_package.h"

#include "engine/core/resources.h"

namespace engine {

ContentPackage::ContentPackage(std::string address, int version, std::uint32_t checksum, std::string folder,
                               std::vector<std::string> scenePaths)
    : address_(std::move(address)),
      version_(version),
      checksum_(checksum),
      folder_(std::move(folder)),
      scenePaths_(std::move(scenePaths)) {}

void ContentPackage::Mount() const { Resources::Mount(folder_); }

void ContentPackage::Unmount() const { Resources::Unmount(folder_); }

}  // namespace engine

#include "framework/velto_logger.h"

#include "engine/core/log.h"

namespace framework {

std::shared_ptr<VeltoLogger> VeltoLogger::GetInstance(std::string_view logPrefix) {
  return std::make_shared<VeltoLogger>(logPrefix);
}

VeltoLogger& VeltoLogger::Logger() {
  static VeltoLogger logger("");
  return logger;
}

VeltoLogger::VeltoLogger(std::string_view logPrefix) : logPrefix_(logPrefix) {
  if (!logPrefix_.empty() && logPrefix_.back() != ' ') logPrefix_ += ' ';
}

void VeltoLogger::Log(std::string_view message) const { engine::Log::Info(logPrefix_ + std::string(message)); }

void VeltoLogger::LogWarning(std::string_view message) const {
  engine::Log::Warning(logPrefix_ + std::string(message));
}

void VeltoLogger::LogError(std::string_view message) const { engine::Log::Error(logPrefix_ + std::string(message)); }

void VeltoLogger::LogException(const std::exception& exception) const { engine::Log::Exception(exception.what()); }

void VeltoLogger::LogException(std::string_view text) const { engine::Log::Exception(text); }

}  // namespace framework

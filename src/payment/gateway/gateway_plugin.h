#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "payment/gateway/mobile_operator_interface.h"

namespace payment::gateway {

// Where the gateway plugin is and what it is told.
struct TGatewayOptions {
  // Empty: kDefaultPluginName beside the library that holds the driver.
  std::filesystem::path plugin;
  // Handed to the plugin's create as it is.
  std::string config;
};

inline constexpr const char* kDefaultPluginName = "zenpa-gateway.so";

// The default plugin path: kDefaultPluginName in the directory of the object that holds this
// code (libzenpa.so in a host).
std::filesystem::path DefaultPluginPath();

// Loads the plugin and creates one gateway object in it. Raises std::runtime_error with the
// loader's reason when the plugin cannot be loaded, lacks its entry, has another interface
// version, or creates no object.
std::unique_ptr<IMobileOperator> LoadGateway(const TGatewayOptions& options);

}  // namespace payment::gateway

/*
 * Starts a local HTTPS server with a self-signed certificate and checks when the HTTP client
 * accepts it. Requests without extra trust must fail, both directly and through a fetch driven by
 * frames. With the certificate supplied as the CA bundle, the request succeeds only if the host
 * name matches too.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/web/http_client.h"
#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "frame_steps.h"
#include "local_server.h"
#include "self_signed.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;

using web_test::SelfSigned;

class CertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without a usable key.
    ASSERT_NE(cert_.key(), nullptr);
    server_.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure hello", "text/plain");
    });
    server_.Start();
  }

  // Must be declared before server_, whose initialiser takes the certificate and key from it.
  // Members are also destroyed in reverse, so the server goes first.
  SelfSigned cert_;
  web_test::LocalServer server_{cert_.cert(), cert_.key()};
};

TEST_F(CertificateTest, UntrustedCertificatesAreRefused) {
  const auto refused = HttpClient().Get(server_.Url("/hello"));
  EXPECT_NE(refused.error.find("SSL certificate problem"), std::string::npos) << refused.error;
  // The handshake fails before any response is read, so no content may reach the caller.
  EXPECT_EQ(refused.body, "");

  engine::WebSystem web;
  engine::WebFetch fetch(server_.Url("/hello"));
  ASSERT_TRUE(web_test::StepFramesUntilDone(web, fetch));
  EXPECT_NE(fetch.error().find("SSL certificate problem"), std::string::npos) << fetch.error();
}

TEST_F(CertificateTest, TrustedCertificateMustAlsoNameTheHost) {
  HttpRequest request;
  request.url = server_.Url("/hello");
  // Naming the self-signed certificate as the CA bundle makes it its own trust anchor for this
  // request.
  request.caBundlePath = cert_.pemPath();
  const auto trusted = HttpClient().Send(request);
  EXPECT_TRUE(trusted.ok()) << trusted.error;
  EXPECT_EQ(trusted.body, "secure hello");

  // The certificate names 127.0.0.1 only.
  request.url = server_.Url("/hello", "localhost");
  // The CA bundle is still set and the server is the same, so the host name is the only thing left
  // to refuse.
  const auto wrongName = HttpClient().Send(request);
  EXPECT_NE(wrongName.error.find("localhost"), std::string::npos) << wrongName.error;
  EXPECT_EQ(wrongName.body, "");
}

}  // namespace

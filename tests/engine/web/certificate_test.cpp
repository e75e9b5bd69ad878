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

namespace {

using engine::HttpClient;
using engine::HttpRequest;

// A self-signed certificate for IP 127.0.0.1, made fresh for the test run.
class SelfSigned {
 public:
  SelfSigned() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Twin Deck test"), -1,
                               -1, 0);
    X509_set_issuer_name(cert_, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert_, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert_, key_, EVP_sha256());
    pemPath_ = (std::filesystem::temp_directory_path() / ("twindeck-ca-" + std::to_string(getpid()) + ".pem")).string();
    if (FILE* f = std::fopen(pemPath_.c_str(), "w")) {
      PEM_write_X509(f, cert_);
      std::fclose(f);
    }
  }
  ~SelfSigned() {
    std::filesystem::remove(pemPath_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  X509* cert() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  const std::string& pemPath() const { return pemPath_; }

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::string pemPath_;
};

class CertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(cert_.key(), nullptr);
    server_.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure hello", "text/plain");
    });
    server_.Start();
  }

  SelfSigned cert_;
  web_test::LocalServer server_{cert_.cert(), cert_.key()};
};

TEST_F(CertificateTest, UntrustedCertificatesAreRefused) {
  const auto refused = HttpClient().Get(server_.Url("/hello"));
  EXPECT_NE(refused.error.find("SSL certificate problem"), std::string::npos) << refused.error;
  EXPECT_EQ(refused.body, "");

  engine::WebSystem web;
  engine::WebFetch fetch(server_.Url("/hello"));
  ASSERT_TRUE(web_test::StepFramesUntilDone(web, fetch));
  EXPECT_NE(fetch.error().find("SSL certificate problem"), std::string::npos) << fetch.error();
}

TEST_F(CertificateTest, TrustedCertificateMustAlsoNameTheHost) {
  HttpRequest request;
  request.url = server_.Url("/hello");
  request.caBundlePath = cert_.pemPath();
  const auto trusted = HttpClient().Send(request);
  EXPECT_TRUE(trusted.ok()) << trusted.error;
  EXPECT_EQ(trusted.body, "secure hello");

  // The certificate names 127.0.0.1 only.
  request.url = server_.Url("/hello", "localhost");
  const auto wrongName = HttpClient().Send(request);
  EXPECT_NE(wrongName.error.find("localhost"), std::string::npos) << wrongName.error;
  EXPECT_EQ(wrongName.body, "");
}

}  // namespace

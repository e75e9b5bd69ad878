/*
 * Creates an elliptic-curve key and a certificate signed with it through OpenSSL, all in the
 * constructor, and removes the file and frees both objects in the destructor. The accessors lend
 * their pointers without giving up ownership.
 */
#pragma once
// A self-signed certificate for IP 127.0.0.1, made fresh for the test run, and its PEM file for
// clients to trust.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace web_test {

class SelfSigned {
 public:
  SelfSigned() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    // Starts a minute in the past, so a small clock difference does not make the certificate not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Twin Deck test"), -1,
                               -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert_, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name, not the CN. CA:TRUE lets
    // the certificate act as its own trust root.
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert_, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field set above.
    X509_sign(cert_, key_, EVP_sha256());
    // Process id and object address keep the files of objects alive at the same time apart.
    pemPath_ =
        (std::filesystem::temp_directory_path() / ("twindeck-ca-" + std::to_string(getpid()) + "-" +
                                                   std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem"))
            .string();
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

}  // namespace web_test

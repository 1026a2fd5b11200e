#pragma once

#include <curl/curl.h>

#include <string>

namespace bd {

/// The few calls of libcurl the analytics sender makes, looked up when it first posts. libcurl
/// and the dozen libraries it brings (TLS, HTTP/2, LDAP, Kerberos...) are loaded only by a game
/// that has an endpoint to send to: linked into the program, the dynamic loader's work on them
/// was a third of every start, for a sender that a developer build never runs.
struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

/// libcurl, loaded and initialised once per process; null when it cannot be, with the reason in
/// `why` (the same reason on every later call).
const CurlLibrary* LoadCurl(std::string* why);

}  // namespace bd

/*
 * Binds libcurl at run time: the first LoadCurl call opens the library, fills a table of function
 * pointers and initialises it. The outcome is kept in a static, failure included, so a failed load
 * is not retried.
 */
#include "backends/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace bd {

namespace {

// When ok is false, api may be only partly filled; LoadCurl checks ok before handing it out.
struct Loaded {
  CurlLibrary api{};
  bool ok = false;
  std::string why;
};

// Keeps only the first missing name in why; later misses leave it alone.
template <typename F>
bool Find(void* lib, const char* name, F& out, std::string& why) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out && why.empty()) why = std::string("libcurl has no ") + name;
  return out != nullptr;
}

Loaded Load() {
  Loaded l;
  // The runtime library's own name (the unversioned one comes only with the -dev package).
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* err = dlerror();
    l.why = std::string("libcurl cannot be loaded (") + (err ? err : "libcurl.so.4") + ")";
    return l;
  }
  CURLcode (*globalInit)(long) = nullptr;
  bool all = Find(lib, "curl_global_init", globalInit, l.why);
  all &= Find(lib, "curl_easy_init", l.api.easy_init, l.why);
  all &= Find(lib, "curl_easy_setopt", l.api.easy_setopt, l.why);
  all &= Find(lib, "curl_easy_perform", l.api.easy_perform, l.why);
  all &= Find(lib, "curl_easy_getinfo", l.api.easy_getinfo, l.why);
  all &= Find(lib, "curl_easy_cleanup", l.api.easy_cleanup, l.why);
  all &= Find(lib, "curl_easy_strerror", l.api.easy_strerror, l.why);
  all &= Find(lib, "curl_slist_append", l.api.slist_append, l.why);
  all &= Find(lib, "curl_slist_free_all", l.api.slist_free_all, l.why);
  if (!all) return l;  // the library stays loaded: unloading what may have run is not worth it
  // Runs before any caller can hold the table, so no easy handle exists yet.
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.why = "libcurl cannot start";
    return l;
  }
  l.ok = true;
  return l;
}

}  // namespace

const CurlLibrary* LoadCurl(std::string* why) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads arriving during the first load block here, so loaded can be read afterwards without a
  // lock.
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    if (why) *why = loaded.why;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace bd

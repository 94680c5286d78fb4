#include "site/HttpProbe.h"

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace mirtal {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// curl_global_init is not thread-safe by itself; a function-local static is.
bool curlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// What the header callback has learnt. libcurl hands it every header block
// it reads (interim 1xx answers and followed redirects included), one line
// at a time, so the answer that counts is the last block read to its end.
struct ProbeState {
  std::string blockCode;  // code token of the block being read
  bool inBlock = false;
  bool blockHasLocation = false;
  std::string lastCompleteCode;    // code token of the last finished block
  bool lastBlockComplete = false;  // false while a later block is unfinished
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// "HTTP/1.1 200 OK" -> "200": the bytes between the first space and the
// next space or line end, kept as text so "0200" or "200x" never pass.
std::string codeToken(std::string_view statusLine) {
  const std::size_t start = statusLine.find(' ');
  if (start == std::string_view::npos) return {};
  const std::size_t end = statusLine.find_first_of(" \r\n", start + 1);
  return std::string(
      statusLine.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
}

std::size_t onHeaderLine(char* buffer, std::size_t size, std::size_t count, void* userData) noexcept {
  const std::size_t length = size * count;
  try {
    auto& state = *static_cast<ProbeState*>(userData);
    const std::string_view line(buffer, length);
    if (line.starts_with("HTTP/")) {
      state.blockCode = codeToken(line);
      state.inBlock = true;
      state.blockHasLocation = false;
      state.lastBlockComplete = false;
      return length;
    }
    if (line == "\r\n" || line == "\n") {
      if (!state.inBlock) return length;
      state.inBlock = false;
      state.lastCompleteCode = state.blockCode;
      state.lastBlockComplete = true;
      // An interim answer, or a redirect libcurl may follow, is not the
      // final one; for any other the headers are all we need, so stop here
      // rather than wait for a body that may be slow or endless.
      const bool interim = state.blockCode.starts_with('1');
      const bool redirect = state.blockCode.starts_with('3') && state.blockHasLocation;
      return interim || redirect ? length : 0;
    }
    if (state.inBlock && startsWithNoCase(line, "location:")) state.blockHasLocation = true;
    return length;
  } catch (...) {
    return 0;  // an exception must not cross libcurl's C frames
  }
}

// Reached only by a body libcurl delivers before the final headers end the
// transfer (a redirect it did not follow, say): never read it.
std::size_t onBody(char*, std::size_t size, std::size_t count, void*) noexcept {
  return size * count == 0 ? 0 : CURL_WRITEFUNC_ERROR;
}

bool probe(const std::string& address) {
  if (!curlReady()) return false;
  EasyHandle easy(curl_easy_init());
  if (!easy) return false;

  HeaderList headers;
  // Both forms, so old HTTP/1.0 caches on the way also pass the request on.
  for (const char* line : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
    curl_slist* grown = curl_slist_append(headers.get(), line);
    if (!grown) return false;
    (void)headers.release();  // `grown` holds the old list; keep one owner
    headers.reset(grown);
  }

  ProbeState state;
  CURL* h = easy.get();
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(h, CURLOPT_URL, address.c_str()));
  set(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(h, CURLOPT_USERAGENT, kProbeUserAgent));
  set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, kProbeMaxRedirects));
  // Only the web: a redirect must not lead the probe to files or mail.
  set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(h, CURLOPT_HTTP09_ALLOWED, 0L));
  // A proxy's "200 Connection established" must not pass for the answer.
  set(curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kProbeConnectTimeout.count())));
  set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(kProbeRequestTimeout.count())));
  // Time-outs by signal would hit the caller's other threads.
  set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeaderLine));
  set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &state));
  set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody));
  // Without a time-out the probe could hang the caller: give up instead.
  if (!ok) return false;

  // The transfer's own result is not needed: stopping it on purpose is an
  // error for libcurl, and a failure before the final headers were complete
  // leaves lastBlockComplete false or the code of an earlier block.
  (void)curl_easy_perform(h);
  return state.lastBlockComplete && state.lastCompleteCode == "200";
}

}  // namespace

bool UrlAnswers200(const std::string& address) {
  try {
    return probe(address);
  } catch (...) {
    return false;
  }
}

}  // namespace mirtal

// Reading the front end's request log in tests: a scope that switches the
// log on (empty) for its lifetime, and the entries of one request function.
#pragma once

#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"

namespace audiotest {

class RequestLogScope {
 public:
  RequestLogScope() {
    vrbRequestLog_clear();
    vrbRequestLog_enable(true);
  }
  ~RequestLogScope() {
    vrbRequestLog_enable(false);
    vrbRequestLog_clear();
  }
  RequestLogScope(const RequestLogScope&) = delete;
  RequestLogScope& operator=(const RequestLogScope&) = delete;

  const std::vector<vrbRequestLogEntry>& all() const { return vrbRequestLog_entries(); }
  // The entries of one request function, in order.
  std::vector<vrbRequestLogEntry> of(const std::string& call) const {
    std::vector<vrbRequestLogEntry> out;
    for (const vrbRequestLogEntry& e : all()) {
      if (call == e.call) out.push_back(e);
    }
    return out;
  }
};

}  // namespace audiotest

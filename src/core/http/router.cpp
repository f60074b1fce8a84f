#include "core/http/router.hpp"

#include <mutex>

namespace vesk::core::http {

std::string_view Request::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < k.size() && same; ++i) {
                same = (k[i] | 0x20) == (name[i] | 0x20);
            }
            if (same) return v;
        }
    }
    return {};
}

void Router::Add(std::string path, Handler handler) {
    std::unique_lock lock(mu_);
    if (!path.empty() && path.back() == '/') {
        prefixes_.emplace_back(std::move(path), std::move(handler));
    } else {
        exact_[std::move(path)] = std::move(handler);
    }
}

const Handler* Router::Find(std::string_view path) const {
    std::shared_lock lock(mu_);
    if (auto it = exact_.find(std::string(path)); it != exact_.end()) return &it->second;
    for (const auto& [prefix, handler] : prefixes_) {
        if (path.starts_with(prefix)) return &handler;
    }
    return nullptr;
}

}  // namespace vesk::core::http

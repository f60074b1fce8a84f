#pragma once
// The parameter sets of the stored password hashes that every password check pays for.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vesk::shared {

/// The parameter sets of the stored password hashes other than those of new hashes, each as the
/// part of a hash before its salt ("$argon2id$v=19$m=65536,t=2,p=1$"). Every password check
/// computes one hash of each set, so they are read at start-up and again whenever a stored
/// password may have gone: a rewrite at login, a change, a removal.
class PasswordParameters {
  public:
    std::vector<std::string> Get() const {
        std::lock_guard lock(mu_);
        return sets_;
    }

    /// Replaces the sets with what `read` gives. Reads run one at a time, so the sets stored last
    /// come from the read that began last, after every change that asked for one. When `read`
    /// throws, the sets stay as they were.
    void Refresh(const std::function<std::vector<std::string>()>& read) {
        std::lock_guard one_read(read_mu_);
        auto sets = read();
        std::lock_guard lock(mu_);
        sets_ = std::move(sets);
    }

  private:
    std::mutex read_mu_;
    mutable std::mutex mu_;
    std::vector<std::string> sets_;
};

}  // namespace vesk::shared

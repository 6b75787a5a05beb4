/*
 * Holds typed values by key in an unordered map, and gives the store a new generation number on
 * every set or delete. A reader that remembers the number can tell whether anything may have
 * changed since without comparing values.
 */
#include "engine/store.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
template <class T>
T Read(const std::unordered_map<std::string, StoreValue>& m, const std::string& key, const T& def) {
    auto it = m.find(key);
    if (it == m.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}
// One count for every store of the process (stores live on several threads), so a
// generation names one state of one store.
std::uint64_t NextGeneration() {
    static std::atomic<std::uint64_t> next{0};
    // The first number given out is 1. Relaxed order is enough, as the numbers only have to
    // differ.
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

MemoryStore::MemoryStore() : generation_(NextGeneration()) {}

void MemoryStore::Changed() {
    generation_ = NextGeneration();
}

int MemoryStore::GetInt(const std::string& key, int def) const {
    return Read(values_, key, def);
}
float MemoryStore::GetFloat(const std::string& key, float def) const {
    return Read(values_, key, def);
}
std::string MemoryStore::GetString(const std::string& key, const std::string& def) const {
    return Read(values_, key, def);
}
void MemoryStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    Changed();
}
void MemoryStore::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    Changed();
}
void MemoryStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Changed();
}
bool MemoryStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}
void MemoryStore::DeleteKey(const std::string& key) {
    // The generation moves on even if the key was absent.
    values_.erase(key);
    Changed();
}
void MemoryStore::DeleteAll() {
    values_.clear();
    Changed();
}
std::vector<StoreEntry> MemoryStore::All() const {
    std::vector<StoreEntry> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back({k, v});
    // The map has no order of its own; sorting makes the result repeatable.
    std::sort(out.begin(), out.end(),
              [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return out;
}

}  // namespace engine

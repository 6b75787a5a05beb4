#include "engine/store.h"

#include <algorithm>

namespace engine {

namespace {
template <class T>
T Read(const std::unordered_map<std::string, StoreValue>& m, const std::string& key, const T& def) {
    auto it = m.find(key);
    if (it == m.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}
}  // namespace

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
}
void MemoryStore::SetFloat(const std::string& key, float value) {
    values_[key] = value;
}
void MemoryStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}
bool MemoryStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}
void MemoryStore::DeleteKey(const std::string& key) {
    values_.erase(key);
}
void MemoryStore::DeleteAll() {
    values_.clear();
}
std::vector<StoreEntry> MemoryStore::All() const {
    std::vector<StoreEntry> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back({k, v});
    std::sort(out.begin(), out.end(),
              [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return out;
}

}  // namespace engine

#pragma once
// The persistent key/value store: integers, floats and texts under text keys.
// Reading a key that is missing, or that holds a value of another type, gives the default.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

using StoreValue = std::variant<int, float, std::string>;

struct StoreEntry {
    std::string key;
    StoreValue value;
};

class Store {
  public:
    virtual ~Store() = default;
    virtual int GetInt(const std::string& key, int def = 0) const = 0;
    virtual float GetFloat(const std::string& key, float def = 0) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = {}) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    /// Makes every change so far durable: after Flush returns, a killed process keeps them.
    virtual void Flush() = 0;
    /// Every key with its value, ordered by key.
    virtual std::vector<StoreEntry> All() const = 0;
    /// Changes on every write and delete (of any store: no two stores, and no two states of
    /// one store, share a generation), so a reader that saw this generation before can keep
    /// what it read then.
    virtual std::uint64_t generation() const = 0;
};

/// A store in memory: the base of the SQLite store and what tests use directly.
class MemoryStore : public Store {
  public:
    MemoryStore();
    int GetInt(const std::string& key, int def = 0) const override;
    float GetFloat(const std::string& key, float def = 0) const override;
    std::string GetString(const std::string& key, const std::string& def = {}) const override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void Flush() override {}
    std::vector<StoreEntry> All() const override;
    std::uint64_t generation() const override { return generation_; }

  protected:
    /// To be called after every change to values_.
    void Changed();

    // Hashed: a screen reads its counts from here every frame; All() sorts.
    std::unordered_map<std::string, StoreValue> values_;

  private:
    std::uint64_t generation_;
};

}  // namespace engine

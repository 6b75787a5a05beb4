#pragma once
// The game's side of the profile sync: the upload after a login, the further batches the
// service asks for, and the merge of what the service delivers into the device profile.

#include <map>
#include <string>

#include "engine/engine.h"

namespace bloom {

class UserUpdatedData : public engine::Component {
  public:
    static thread_local UserUpdatedData* Instance;

    /// The highest level the online profile reports.
    int UserMaxLevel = 1;
    /// A login upload is in progress.
    bool dataUpdated = false;
    /// The number of levels (for the unlocked level's check).
    int levelCount = 2500;

    /// After a successful login: levels 1 ... 100 (or up to the unlocked one), then the
    /// snapshot.
    void UpdateDataOnFbLogin();
    /// Currencies, stock and the unlocked level, in the order the service expects.
    void SetBoosterdatatoServer();
    /// The batch after the one ending at currentUpdatedLevels (100, 200 ... 2500).
    void SendSplitData(int currentUpdatedLevels);
    void GetBoosterdataFromServer(const std::map<std::string, std::string>& boosterData,
                                  const std::map<std::string, std::string>& levelsReward,
                                  const std::map<std::string, std::string>& otherDataVale);
    void GetLeveldataFromServer(const std::map<int, int>& Levelstars,
                                const std::map<int, int>& Levelscores);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SendLevels(int from, int to);
    void Log(const std::string& line) const;
};

}  // namespace bloom

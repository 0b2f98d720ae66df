#pragma once
// Stand-ins until the registry store and the sound library of their own branches land: the
// store keeps REG_SZ decimal values under the current user; the sound library loads and
// plays nothing, and only finds out whether each sample's file is there.
#include <windows.h>

#include "core/settings_store.h"
#include "core/sound_library.h"

namespace bw {

class RegistrySettingsStore final : public SettingsStore {
  public:
    ~RegistrySettingsStore() override;
    void Open(const std::string& keyPath) override;
    int ReadInteger(const std::string& section, const std::string& name, int defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& name, int value) override;

  private:
    HKEY key_ = nullptr;
};

class WaveSoundLibrary final : public SoundLibrary {
  public:
    bool FSOUND_Init(int, int, unsigned) override { return true; }
    bool FSOUND_SetOutput(int) override { return true; }
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memlength) override;
    int FSOUND_PlaySound(int, Sample) override { return 0; }
    void FSOUND_Sample_Free(Sample) override {}
    void FSOUND_Close() override {}
};

}  // namespace bw

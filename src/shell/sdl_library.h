#pragma once
// SDL and its mixer, opened at run time on first need and shared by the sound layer and
// the game controllers. They are not linked: the mixer brings some forty libraries with it
// (decoders, a synthesizer, sound servers), which would cost every start about 15 ms, and
// a run without sound and without a controller never needs any of them.
#include <SDL.h>
#include <SDL_mixer.h>

namespace bw::sdl {

// clang-format off
#define BW_SDL_CALLS(X)                                                                     \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_getenv) X(SDL_PollEvent) \
    X(SDL_AudioInit) X(SDL_AudioQuit) X(SDL_RWFromFile) X(SDL_LoadWAV_RW) X(SDL_FreeWAV)    \
    X(SDL_BuildAudioCVT) X(SDL_ConvertAudio) X(SDL_NumJoysticks) X(SDL_IsGameController)    \
    X(SDL_JoystickGetDeviceInstanceID) X(SDL_JoystickNameForIndex)                          \
    X(SDL_JoystickGetDeviceGUID) X(SDL_JoystickGetGUIDString) X(SDL_GameControllerOpen)     \
    X(SDL_GameControllerClose)

#define BW_MIXER_CALLS(X)                                                                     \
    X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_Volume) X(Mix_QuerySpec) \
    X(Mix_QuickLoad_RAW) X(Mix_FreeChunk) X(Mix_PlayChannelTimed)
// clang-format on

#define BW_POINTER(f) decltype(&::f) f = nullptr;
struct Api {
    BW_SDL_CALLS(BW_POINTER)
};
struct MixerApi {
    BW_MIXER_CALLS(BW_POINTER)
};
#undef BW_POINTER

// SDL's functions, or null when libSDL2 cannot be opened. The first call opens it.
const Api* Sdl();
// The mixer's functions, or null when it cannot be opened (then there is no sound).
const MixerApi* Mixer();

}  // namespace bw::sdl

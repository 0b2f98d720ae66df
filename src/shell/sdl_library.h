#pragma once
// SDL, opened at run time on first need and shared by the sound layer and the game
// controllers. It is not linked: a run without sound and without a controller never needs
// it, and its audio back ends would cost every start.
#include <SDL.h>

namespace bw::sdl {

// clang-format off
#define BW_SDL_CALLS(X)                                                                     \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError) X(SDL_getenv) X(SDL_PollEvent) \
    X(SDL_AudioInit) X(SDL_AudioQuit) X(SDL_RWFromFile) X(SDL_LoadWAV_RW) X(SDL_FreeWAV)    \
    X(SDL_BuildAudioCVT) X(SDL_ConvertAudio) X(SDL_NumJoysticks) X(SDL_IsGameController)    \
    X(SDL_JoystickGetDeviceInstanceID) X(SDL_JoystickNameForIndex)                          \
    X(SDL_JoystickGetDeviceGUID) X(SDL_JoystickGetGUIDString) X(SDL_GameControllerOpen)     \
    X(SDL_GameControllerClose) X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice)             \
    X(SDL_PauseAudioDevice) X(SDL_LockAudioDevice) X(SDL_UnlockAudioDevice)                 \
    X(SDL_MixAudioFormat) X(SDL_GetAudioDeviceStatus) X(SDL_TLSCleanup)                    \
    X(SDL_GetCurrentAudioDriver)
// clang-format on

#define BW_POINTER(f) decltype(&::f) f = nullptr;
struct Api {
    BW_SDL_CALLS(BW_POINTER)
};
#undef BW_POINTER

// SDL's functions, or null when libSDL2 cannot be opened. The first call opens it.
const Api* Sdl();

}  // namespace bw::sdl

// A gamepad plugged in while playing is taken up, drives the controller as bound, and one
// pulled out lets go (SDL's virtual joystick stands in for the device).
#include <gtest/gtest.h>

#include <SDL.h>

#include "play/Gamepad.h"

namespace quastron::play {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    // Hands the pending device events to the gamepad, as the window's loop does.
    void pump(Gamepad& g) {
        SDL_GameControllerUpdate();
        for (SDL_Event e; SDL_PollEvent(&e);) {
            g.onEvent(e);
        }
    }
    static int plugIn() {
        return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    }
};

TEST_F(GamepadTest, PluggedInWhilePlayingIsTakenUpAndLetGoWhenPulled) {
    Gamepad g;
    KeyBindings bindings;
    g.openFirst();
    ASSERT_FALSE(g.open());  // nothing plugged in at the start
    const int device = plugIn();
    ASSERT_GE(device, 0) << SDL_GetError();
    pump(g);
    ASSERT_TRUE(g.open());
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_Y, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pump(g);
    PadState p;
    g.addTo(p, bindings);
    EXPECT_EQ(p.buttons[0], 0x08);  // Y: button 4
    EXPECT_EQ(p.stickX[0], -128);
    // Rebound to controller 2's button 1.
    bindings.bindButton(SDL_CONTROLLER_BUTTON_Y, Action{Action::Kind::Pad, {1, PadKey::Button1}});
    PadState rebound;
    g.addTo(rebound, bindings);
    EXPECT_EQ(rebound.buttons[0], 0x00);
    EXPECT_EQ(rebound.buttons[1], 0x01);

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    pump(g);
    EXPECT_FALSE(g.open());
    PadState none;
    g.addTo(none, bindings);
    EXPECT_EQ(none, PadState{});
}

}  // namespace
}  // namespace quastron::play

#pragma once
// Windows virtual-key codes for Qt keys: the codes the window's key handlers test (46 Delete,
// 16 Shift...). Keys without a code give 0.
int VirtualKeyCode(int qtKey);

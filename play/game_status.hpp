#pragma once

// Where the game scene is: the garage menu or a mission being driven.
enum class GameStatus : int { main_menu = 0, game_play = 1 };

#pragma once
// Where things stand on the game's screens, and in which colours. Every game
// screen is the status panel on rows 1 to 17 with a blank row 18, the
// message, question or list of the moment from row 19, the buy and sell
// prompt on row 24 and the bottom line on row 25.

#include <string_view>

#include "console/colours.hpp"
#include "console/frame.hpp"
#include "console/screen_position.hpp"

namespace kavelmir::layout {

// The light grey of every game screen. Every question and the SPACE prompt
// stand in magenta on it; answers, typed entries and ordinary messages in
// black.
inline constexpr int kScreenBackground = kLightGrey;
inline constexpr Colours kQuestionColours{kMagenta, kScreenBackground};
inline constexpr Colours kNormalColours{kBlack, kScreenBackground};

// "Press SPACE to continue" on the bottom row.
inline constexpr ScreenPosition kSpacePromptAt{kScreenRows, 29};

inline constexpr int kMessageRow = 19;
inline constexpr int kItemPromptRow = 24;
inline constexpr int kBottomRow = kScreenRows;

// The status panel: the blue box on light grey, the date and the free space
// above it.
namespace panel {
inline constexpr Colours kSurround{kBlue, kScreenBackground};  // the screen around the box, the top row
inline constexpr Colours kBox{kLightGrey, kBlue};
inline constexpr Colours kPlaceName{kWhite, kBlue};
inline constexpr Colours kWarning{kRed, kScreenBackground};  // low health, any debt
inline constexpr int kLowHealth = 50;                        // below this the health line warns

inline constexpr int kBoxTopRow = 2;
inline constexpr int kHeaderRow = 3;  // the theme's row, with the place's name centred on column 40
inline constexpr int kBoxBottomRow = 17;
inline constexpr int kBoxColumn = 2;
inline constexpr int kPlaceNameCentre = 40;
inline constexpr ScreenPosition kDate{1, 4};
inline constexpr ScreenPosition kFreeSpace{1, 66};
inline constexpr ScreenPosition kCash{6, 15};
inline constexpr ScreenPosition kGuns{8, 27};
inline constexpr ScreenPosition kHealth{10, 10};
inline constexpr ScreenPosition kBank{12, 15};
inline constexpr ScreenPosition kDebt{14, 10};
inline constexpr int kFirstHoldingRow = 5;
inline constexpr int kHoldingColumn = 48;
inline constexpr ScreenPosition kBelow{kMessageRow, 1};  // where the panel leaves the cursor
}  // namespace panel

// The price board: a heading, then the offers lettered from A in three
// columns of 26.
namespace board {
inline constexpr ScreenPosition kHeading{kMessageRow, 2};
inline constexpr int kFirstOfferRow = 20;
inline constexpr int kFirstOfferColumn = 5;
inline constexpr int kOfferWidth = 26;
inline constexpr int kOffersPerRow = 3;
}  // namespace board

// The destinations in two rows of three, 28 columns each, the prompt on the
// bottom line and the banner that blinks in the box's header row.
namespace travel {
inline constexpr int kFirstRow = kMessageRow;
inline constexpr int kFirstColumn = 4;
inline constexpr int kWidth = 28;
inline constexpr int kPerRow = 3;
inline constexpr ScreenPosition kPrompt{kBottomRow, 32};
inline constexpr ScreenPosition kBanner{panel::kHeaderRow, 34};
inline constexpr Colours kBannerShown{kWhite, kBlue};
inline constexpr Colours kBannerHidden{kBlue, kBlue};
}  // namespace travel

// The introduction: its title placed, not centred, on the top row.
namespace intro {
inline constexpr Colours kScreen{kBlue, kScreenBackground};
inline constexpr ScreenPosition kTitle{1, 31};
}  // namespace intro

// A fight: every shot is announced in blinking white.
namespace chase {
inline constexpr Colours kShot{kWhite + kBlinking, kScreenBackground};
}  // namespace chase

// The end of a game: the name typed in blue, the table on a blue screen,
// "Play again?" on the bottom line.
namespace table {
inline constexpr Colours kNameEntry{kBlue, kScreenBackground};
inline constexpr Colours kTitle{kYellow, kBlue};
inline constexpr Colours kEntry{kLightGrey, kBlue};
inline constexpr Colours kHighlight{kWhite, kBlue};  // the entry just made, or the player's own result
inline constexpr int kTitleColumn = 29;
// An entry's row, on the screen and in the table as text: the score in its
// picture from column 5, ten blanks, the date, ten blanks, the name, and for
// a death the mark at column 70 (on the next row after a long name).
inline constexpr int kFirstEntryRow = 4;  // entry 1's row; entry 20 stands on row 23
inline constexpr int kScoreColumn = 5;
inline constexpr std::string_view kScorePicture = "$$#,###,###,###";
inline constexpr int kGap = 10;  // blanks after the score and after the date
inline constexpr int kDeathMarkColumn = 70;
inline constexpr std::string_view kDeathMark = "(R.I.P.)";
inline constexpr ScreenPosition kPlayAgain{kBottomRow, 34};
inline constexpr Colours kNote{kYellow, kBlue};      // under the table: the old score file was kept aside
inline constexpr int kLockNoticeRow = 22;            // waiting for the score file: below the name entry
inline constexpr int kLastNoteRow = kBottomRow - 1;  // notes stop above "Play again?"
}  // namespace table

}  // namespace kavelmir::layout

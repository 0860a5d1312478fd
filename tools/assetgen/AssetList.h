// AssetList: the catalogue of every asset name the game asks for, as tables.
// The generator draws exactly these names; the asset tests check them.
// Header-only, standard library only, so tests can include it by path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// ---- short names of the shop catalogue --------------------------------------

inline constexpr std::string_view kHats[] = {
    "rubycrown",     "bluebandana",      "tophat",     "baseballhat", "ninjaheadbandblue",
    "ninjaheadband", "ninjaheadbandred", "chinesehat", "walkhat",     "baseballbackhat",
    "countryhat",    "cowboyhat",        "bowlerhat",  "rangerhat",   "minerhat",
    "vikinghelm",    "witchhat",         "topazcrown", "aviatorhat",  "piratebandana",
    "robinhoodhat",  "santahat"};
// Each fin takes three numbered frames on the fish sheet and one shop icon. drawFin gets its
// colours from finLook, which answers a name it does not know with the basefin colours, so a fin
// added here without a branch there is still drawn, in those colours, and nothing reports it.
inline constexpr std::string_view kFins[] = {"silverfin", "goldfin",     "flounderfin", "blackfin",
                                             "nemofin",   "platinumfin", "firefin"};
// One unnumbered frame each. A name added here also needs its branch in drawGlasses, which
// otherwise returns an empty image for it.
inline constexpr std::string_view kGlasses[] = {
    "whiteglasses", "yellowglasses", "longglasses", "bluelongglasses", "submask", "aviatorgoggles"};
// Sold skins in shop order, then the nine gift skins.
inline constexpr std::string_view kSoldSkins[] = {
    "redskin",       "blackskin",  "greenskin",   "pinkskin",    "blackgreenskin",
    "greentripskin", "blueskin",   "goldskin",    "rainbowskin", "flounderskin",
    "nemoskin",      "batmanskin", "ironmanskin", "robocopskin"};
// Sold and gift skins are separate arrays, so code that wants every skin has to loop over both and
// add kDefaultSkin itself, as fishSheetFrames and shopIconShortNames do.
inline constexpr std::string_view kGiftSkins[] = {
    "supermanskin",     "thethingskin", "spidermanskin", "wolverineskin",     "hulkskin",
    "greenlanternskin", "flashskin",    "daredevilskin", "captainamericaskin"};
// Skins whose frames 1..3 really animate.
inline constexpr std::string_view kAnimatedSkins[] = {"greentripskin", "rainbowskin",
                                                      "ironmanskin"};
// The six shop themes; "base" is the default of both theme slots.
inline constexpr std::string_view kShopThemes[] = {"mario",  "space",     "medieval",
                                                   "future", "halloween", "christmas"};
// The same six names as kShopThemes with base in front, kept in step by hand. A theme added only
// to kShopThemes would get a shop icon but no background or foreground frames; one added only here
// would get the frames but no icon.
inline constexpr std::string_view kAllThemes[] = {"base",   "mario",     "space",    "medieval",
                                                  "future", "halloween", "christmas"};

// The four defaults are in none of the arrays above, so the builders below append them one by one
// and the drawing code tests for them beside its array lookups.
inline constexpr std::string_view kDefaultHat = "basehat";
// Drawn by a branch of its own in drawFin, much smaller than the other fins, yet it still needs
// all three frames, because the tip of the side fin moves from row 11 to 13 to 15.
inline constexpr std::string_view kDefaultFin = "basefin";
// Its frame is a fully transparent 29 x 25 image: the frame exists but shows nothing. Its shop
// icon is not blank, since drawShopIcon draws the baseskin fish for it.
inline constexpr std::string_view kDefaultGlasses = "baseglasses";
// Not in kAnimatedSkins, so drawFishFrame paints frame 1 for all three of its names.
inline constexpr std::string_view kDefaultSkin = "baseskin";

// Display names of the catalogue, in shop order (cards are drawn with Minecraftia8.fnt).
inline constexpr std::string_view kDisplayNames[] = {"Silver Fin",
                                                     "Gold Fin",
                                                     "White Glasses",
                                                     "Ruby Crown",
                                                     "Flounder Fin",
                                                     "Blue Bandana",
                                                     "Top Hat",
                                                     "Yellow Glasses",
                                                     "Baseball Hat",
                                                     "Ninja Blue",
                                                     "Ninja Black",
                                                     "Ninja Red",
                                                     "Black Fin",
                                                     "Chinese Hat",
                                                     "Long Glasses",
                                                     "Walk Hat",
                                                     "Baseball Backhat",
                                                     "Country Hat",
                                                     "Cowboy Hat",
                                                     "Nemo Fin",
                                                     "Bowler Hat",
                                                     "Platinum Fin",
                                                     "Bluelong Glasses",
                                                     "Ranger Hat",
                                                     "Miner Hat",
                                                     "Viking Helm",
                                                     "Witch Hat",
                                                     "Sub Mask",
                                                     "Fire Fin",
                                                     "Topaz Crown",
                                                     "Aviator Hat",
                                                     "Aviator Glasses",
                                                     "Pirate Bandana",
                                                     "Robin Hood Hat",
                                                     "Santa Hat",
                                                     "Red Skin",
                                                     "Black Skin",
                                                     "Green Skin",
                                                     "Pink Skin",
                                                     "Black Green Skin",
                                                     "Green Trip Skin",
                                                     "Blue Skin",
                                                     "Gold Skin",
                                                     "Rainbow Skin",
                                                     "Flounder Skin",
                                                     "Nemo Skin",
                                                     "Batfish Skin",
                                                     "Iron Fish Skin",
                                                     "Robocop Skin",
                                                     "Superfish Skin",
                                                     "The Thing Skin",
                                                     "Spiderfish Skin",
                                                     "Wolverine Skin",
                                                     "Hulk Skin",
                                                     "Green Lantern",
                                                     "Flash Skin",
                                                     "Daredevil Skin",
                                                     "Captain America",
                                                     "Arcade Scenario",
                                                     "Arcade Elements",
                                                     "Space Scenario",
                                                     "Space Elements",
                                                     "Epic Scenario",
                                                     "Epic Elements",
                                                     "Future Scenario",
                                                     "Future Elements",
                                                     "Halloween Scenario",
                                                     "Halloween Elements",
                                                     "Christmas Scenario",
                                                     "Christmas Elements"};

// ---- sheets --------------------------------------------------------------------

// Load order of the game; every frame name belongs to exactly one sheet.
inline constexpr std::string_view kSheets[] = {"fish", "backgrounds", "foregrounds", "textures",
                                               "daily"};

// Joins views into an owned string, since two string_views have no plus operator. The result holds
// copies of the characters, so a piece may be a temporary, such as the numbered suffix built in
// fishSheetFrames. For example, "prop_", "tophat" and ".png" give prop_tophat.png, and leaving out
// c adds nothing.
inline std::string cat(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s(a);
  s += b;
  s += c;
  return s;
}

// Frames drawn in the fish batch: hats, glasses, fins x3, skins x3 (frames 2 and 3 of still skins repeat 1).
inline std::vector<std::string> fishSheetFrames() {
  // The full list is 126 names, defaults included: 23 hats and 7 glasses with one frame each, then
  // 8 fins and 24 skins with three each, which is 30 plus 96.
  std::vector<std::string> out;
  // drawFishFrame cuts five characters off the front and four off the end, then looks the rest up
  // in the same arrays, so the prefix and the extension must keep exactly those lengths.
  for (auto h : kHats) out.push_back(cat("prop_", h, ".png"));
  out.push_back(cat("prop_", kDefaultHat, ".png"));
  for (auto g : kGlasses) out.push_back(cat("prop_", g, ".png"));
  out.push_back(cat("prop_", kDefaultGlasses, ".png"));
  // Numbers run from 1 because drawFishFrame takes 0 to mean an unnumbered name and then searches
  // only hats and glasses. For goldfin this adds prop_goldfin_1.png, prop_goldfin_2.png and
  // prop_goldfin_3.png.
  auto three = [&](std::string_view n) {
    for (int i = 1; i <= 3; ++i) out.push_back(cat("prop_", n, "_" + std::to_string(i) + ".png"));
  };
  for (auto f : kFins) three(f);
  three(kDefaultFin);
  // Still skins get three names as well, so any skin can be asked for by frame 1 to 3 without a
  // check of kAnimatedSkins.
  for (auto s : kSoldSkins) three(s);
  for (auto s : kGiftSkins) three(s);
  three(kDefaultSkin);
  return out;
}

// Three parts for each of the seven themes, 21 names in all. The theme runs straight into the part
// with no separator, so space and bg.png give spacebg.png.
inline std::vector<std::string> backgroundsSheetFrames() {
  std::vector<std::string> out;
  // The suffix is the outer loop, so the bg names of all themes come first, then the fishes, then
  // the cities. The order has no effect on the packed texture, because packAtlas sorts by height
  // and name.
  for (auto suffix : {"bg.png", "fishes.png", "city.png"})
    for (auto t : kAllThemes) out.push_back(cat(t, suffix));
  return out;
}

// Gives 97 names: 21 sand and column pieces, 49 items, 21 algae and 6 coins. The numbered ones
// count from 1.
inline std::vector<std::string> foregroundsSheetFrames() {
  std::vector<std::string> out;
  for (auto suffix : {"sand.png", "column_up.png", "column_down.png"})
    for (auto t : kAllThemes) out.push_back(cat(t, suffix));
  // The count of seven is fixed for all themes, so a new theme has to supply seven items too. The
  // fourth item of space is spaceitem_4.png.
  for (auto t : kAllThemes)
    for (int i = 1; i <= 7; ++i) out.push_back(cat(t, "item_" + std::to_string(i) + ".png"));
  for (auto t : kAllThemes)
    for (int i = 1; i <= 3; ++i) out.push_back(cat(t, "alga_" + std::to_string(i) + ".png"));
  // Coin names carry no theme, so they stand outside the theme loops and one set of six serves all
  // themes.
  for (int i = 1; i <= 6; ++i) out.push_back("gamecoin_" + std::to_string(i) + ".png");
  return out;
}

// In-play, title menu, shop and coins-panel images, and the shop icons.
inline constexpr std::string_view kTexturesFixed[] = {"banner_container.png",
                                                      "cartello_extreme_rosso.png",
                                                      "hud_coin.png",
                                                      "hud_crown_normal.png",
                                                      "hud_crown_extreme.png",
                                                      "mission_progress_bar.png",
                                                      "game_over@2x.png",
                                                      "button_game_over_continue.png",
                                                      "button_game_over_double.png",
                                                      "playgames.png",
                                                      "title@2x.png",
                                                      "tap_to_start.png",
                                                      "hud_btn_normal_h.png",
                                                      "hud_btn_normal_off.png",
                                                      "hud_btn_extreme_h.png",
                                                      "hud_btn_extreme_off.png",
                                                      "hud_btn_shop.png",
                                                      "hud_btn_shop_h.png",
                                                      "hud_button_more_coins.png",
                                                      "hud_button_more_coins_h.png",
                                                      "shop_preview_base.png",
                                                      "shop_title_bar.png",
                                                      "shop_button_back.png",
                                                      "shop_button_back_h.png",
                                                      "shop_button_accessories.png",
                                                      "shop_button_skins.png",
                                                      "shop_button_bgs.png",
                                                      "shop_button_highlight.png",
                                                      "trans.png",
                                                      "shop_frame_border_top.png",
                                                      "shop_frame_border_bottom.png",
                                                      "shop_item_bg.png",
                                                      "shop_item_button_buy.png",
                                                      "shop_item_button_buy_h.png",
                                                      "shop_item_button_equip.png",
                                                      "shop_item_button_equip_h.png",
                                                      "shop_item_button_unequip.png",
                                                      "shop_item_button_unequip_h.png",
                                                      "shop_notification_panel.png",
                                                      "shop_notification_ok.png",
                                                      "shop_notification_ok_h.png",
                                                      "loading.png",
                                                      "bank_frame_border_top.png",
                                                      "bank_frame_border_bottom.png",
                                                      "bank_button_exit.png",
                                                      "bank_title_bar.png",
                                                      "bank_item_bg_video.png",
                                                      "bank_item_button_video.png",
                                                      "bank_item_button_video_h.png"};

// Returns bare names, 69 in all: 58 hats, fins, glasses and skins, 6 themes and 5 defaults.
// drawShopIcon takes this bare form, while texturesSheetFrames adds the prefix and extension that
// make it a frame name.
inline std::vector<std::string> shopIconShortNames() {
  std::vector<std::string> out;
  // Catalogue items, then the slot defaults (never asked for, drawn for safety).
  for (auto h : kHats) out.emplace_back(h);
  // emplace_back is needed here: a string is built from a string_view only through an explicit
  // constructor, so push_back would not compile.
  for (auto f : kFins) out.emplace_back(f);
  for (auto g : kGlasses) out.emplace_back(g);
  for (auto s : kSoldSkins) out.emplace_back(s);
  for (auto s : kGiftSkins) out.emplace_back(s);
  // Loops over kShopThemes and not kAllThemes, because base comes with the defaults below;
  // kAllThemes would list it twice and put two frames of the same name on the sheet.
  for (auto t : kShopThemes) out.emplace_back(t);
  // The literal is wrapped because a braced list in a for loop must have one element type; a plain
  // "base" would be a character pointer beside string_views and fail to compile.
  for (auto d : {kDefaultHat, kDefaultGlasses, kDefaultFin, kDefaultSkin, std::string_view("base")})
    out.emplace_back(d);
  return out;
}

// The 49 fixed names and the 69 icons make 118 frames.
inline std::vector<std::string> texturesSheetFrames() {
  std::vector<std::string> out;
  for (auto n : kTexturesFixed) out.emplace_back(n);
  // For example, tophat becomes prop_shop_tophat.png. The added shop_ keeps the icon apart from
  // the worn hat, prop_tophat.png, which is on the fish sheet; frame names must not repeat across
  // sheets.
  for (const auto& s : shopIconShortNames()) out.push_back("prop_shop_" + s + ".png");
  return out;
}

// Daily mission, daily rewards and the mission panel.
inline constexpr std::string_view kDailyFixed[] = {"end_portal.png",
                                                   "hero_bg.png",
                                                   "superhero.png",
                                                   "congratulations.png",
                                                   "reward_coins.png",
                                                   "reward_panel.png",
                                                   "present.png",
                                                   "mission_canvas.png",
                                                   "next_mission_canvas.png",
                                                   "square_box.png",
                                                   "tick_box.png",
                                                   "button_play_mission_up.png",
                                                   "button_play_mission_down.png",
                                                   "button_retry_mission_up.png",
                                                   "button_retry_mission_down.png",
                                                   "button_retry_mission_disabled.png"};

// No names are built from themes or items here; the 16 entries are only copied into strings, so
// that all five builders return the same type to sheetFrames.
inline std::vector<std::string> dailySheetFrames() {
  std::vector<std::string> out;
  for (auto n : kDailyFixed) out.emplace_back(n);
  return out;
}

// Picks the builder for a sheet name. The comparisons are exact and case-sensitive, and together
// they must cover each entry of kSheets. Every call builds a new vector, so keep the result when
// it is needed more than once.
inline std::vector<std::string> sheetFrames(std::string_view sheet) {
  if (sheet == "fish") return fishSheetFrames();
  if (sheet == "backgrounds") return backgroundsSheetFrames();
  if (sheet == "foregrounds") return foregroundsSheetFrames();
  if (sheet == "textures") return texturesSheetFrames();
  if (sheet == "daily") return dailySheetFrames();
  // An unknown name gives an empty list and not an error. A sheet added to kSheets without a
  // branch above would therefore be packed as a blank texture with no frames.
  return {};
}

// ---- loose files ----------------------------------------------------------------

// Image files made into sprites directly (Images/).
inline constexpr std::string_view kLooseImages[] = {"blackDot.png", "whiteDot.png", "shop_base.png",
                                                    "shop_frame_border_left.png",
                                                    "shop_frame_border_right.png"};

// Bitmap fonts (BMFont text format) and the texts the game draws with each; all fonts carry
// printable ASCII, these are the texts that must render.
struct FontUse {
  // A view, so it must point at text that outlives the struct; the entries below use string
  // literals, which last for the whole run. The extension is not always .fnt, which
  // writeBitmapFont accepts because it cuts the name at its last dot.
  std::string_view file;
  // Owned strings, unlike file, because the card texts are put together at run time.
  std::vector<std::string> texts;
};

// A function and not a constexpr table like the lists above, because its vectors of strings have
// to be built at run time. Each call returns a fresh table of five fonts.
inline std::vector<FontUse> bitmapFontUses() {
  // The space in front makes the blank character part of what must render, along with the ten
  // digits.
  std::vector<std::string> digits = {" 0123456789"};
  // Copies all 70 display names, turning each view into a string, so a new catalogue name is
  // covered without a change here.
  std::vector<std::string> cards(std::begin(kDisplayNames), std::end(kDisplayNames));
  // This text and the next are not catalogue names, so they are added by hand, which brings the
  // list to 72.
  cards.push_back("Watch to get 10");
  cards.push_back("1000");
  // quillo_pixel lists the format text itself beside filled-in times, so the percent sign and the
  // lower-case d count as required characters together with the digits and H, M and S.
  return {
      {"MinerCraftory30.fnt", digits},
      {"quillo_minercraftory_numbers.fnt", digits},
      {"RidozIdavirad18.ivu",
       {" 0123456789", "TAP TO RESTART", "TAP TO CONTINUE", "SFX 8 BIT", "SFX 16 BIT",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}},
      {"quillo_pixel.fnt", {" 0123456789", "%dH %dM %dS", "5H 7M 9S", "0H 0M 0S"}},
      {"Minecraftia8.fnt", cards},
  };
}

// TTF fonts, copied from a system font package at generation time (Images/).
inline constexpr std::string_view kTtfFonts[] = {"Minecraftia.ttf"};

// Sound effects (Sounds/): the 16-bit set, the 8-bit set, then effects with one version.
inline constexpr std::string_view kSounds16[] = {
    "F_fish_sound.wav",    "F_colonna.wav", "F_happy.wav",    "F_impatto_colonna.wav",
    "F_impatto_terra.wav", "F_fade.wav",    "F_new_item.wav", "F_game_over.wav"};
// Runs parallel to kSounds16: each entry is the name at the same index with an 8 before the
// extension, so F_fade.wav at index 5 pairs with F_fade8.wav. Add, remove or move entries in both
// arrays together.
inline constexpr std::string_view kSounds8[] = {
    "F_fish_sound8.wav",    "F_colonna8.wav", "F_happy8.wav",    "F_impatto_colonna8.wav",
    "F_impatto_terra8.wav", "F_fade8.wav",    "F_new_item8.wav", "F_game_over8.wav"};
// None of these has a partner in kSounds8, so the 8 must not be added to a name from this list.
inline constexpr std::string_view kSoundsSingle[] = {
    "F_menu_click.wav", "F_medal.wav", "F_menu_out.wav",       "super_hero_mod_d.wav",
    "bouncy.wav",       "coin.wav",    "super_hero_mod_a.wav", "harp_1.wav",
    "F_buy.wav",        "F_equip.wav", "F_unequip.wav",        "F_wrong.wav",
    "F_whoosh.wav"};

// Content scale factor: one image pixel covers this many design units.
inline constexpr int kUnitsPerPixel = 2;

}  // namespace assetgen

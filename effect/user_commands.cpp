/*
 * Carries out what the effect's buttons and supervised parameters ask for. HandleUserChangedParam
 * obtains the effect's own reference and passes the changed parameter's index to a short-lived
 * UserCommand. Its Act either opens a web page, runs a host script with values spliced in by
 * ReplaceAll, adds or duplicates text keys, switches the mode's cache expression, or sets a group
 * of parameters back to defaults. Every host call goes through one shared ErrorChain, so after a
 * failure the later calls of the same command are skipped and the first error is returned.
 */
#include "effect/user_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "animation/text_key_editing.h"
#include "effect/own_effect.h"
#include "effect/platform/page_opener.h"
#include "effect/process_objects.h"
#include "host/error_chain.h"
#include "host/param_index.h"
#include "host/suite_handler.h"
#include "host/undo_group.h"
#include "sdk/aegp_suites.h"

const char kProductPageAddress[] = "https://zentrovia.example/numbrell";
const char kFreePluginsAddress[] = "https://zentrovia.example/free-plugins";
const char kSupportPageAddress[] = "https://zentrovia.example/numbrell/support";

// The value is the marker times counted in frames plus the character codes of "0" followed by
// every marker comment. For example, one marker at 1 s at 25 fps with comment "A" gives 25 + 48 +
// 65 = 138.
const char SourceTextCacheExpression[] =
    "(function(Numbrell) {\r\n"
    "\tvar sum = 0;\r\n"
    "\tvar count = thisLayer.marker.numKeys;\r\n"
    "\tfor (var i = 1; i <= count; i++) {\r\n"
    "\t\tsum += thisLayer.marker.key(i).time;\r\n"
    "\t}\r\n"
    "\tsum = sum / thisComp.frameDuration;\r\n"
    "\tvar text = \"0\";\r\n"
    "\tfor (var j = 1; j <= count; j++) {\r\n"
    "\t\ttext += thisLayer.marker.key(j).comment;\r\n"
    "\t}\r\n"
    "\tfor (var k = 0; k < text.length; k++) {\r\n"
    "\t\tsum += text.charCodeAt(k);\r\n"
    "\t}\r\n"
    "\treturn sum;\r\n"
    "})(this);\r\n";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty pattern would match at every position and the loop would never end.
  if (from.empty()) return;
  // Searching again from at + to.size() skips the inserted text. For example, "XXXX" with "XX"
  // becoming "X" gives "XXX" and then "XX", and the search from position 2 finds nothing.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

namespace {

// Upper bound the glyph count is clamped to before it is written into the glyph script.
constexpr A_long kMaxGlyphs = 62;

// One parameter a Reset button sets.
struct ResetEntry {
  A_long index;
  // Filled in by Reset when the stream is obtained, and disposed there.
  AEGP_StreamRefH stream;
  AEGP_StreamValue2 value;
};

ResetEntry One(A_long index, double v) {
  // The empty braces zero the whole value, so only one_d carries data.
  ResetEntry e{index, nullptr, {}};
  e.value.val.one_d = v;
  return e;
}

ResetEntry Colour(A_long index, double alpha, double red, double green, double blue) {
  ResetEntry e{index, nullptr, {}};
  // The host's colour order is alpha first, then red, green and blue.
  e.value.val.color = {alpha, red, green, blue};
  return e;
}

struct ResetButton {
  A_long button;
  const char* undoName;
  // Builds a fresh list on each call, so the stream handles stored in it belong to that one reset.
  std::vector<ResetEntry> (*entries)();
};

// Act's default case scans this table; an index not listed here does nothing.
const ResetButton kResetButtons[] = {
    {PARAM_RESET_NUMBERS, "Nbr Reset Number Params",
     [] {
       return std::vector<ResetEntry>{One(PARAM_NUMBER, 0),           One(PARAM_INTEGER_COLUMNS, 3),
                                      One(PARAM_DECIMAL_COLUMNS, 0),  One(PARAM_CUSTOM_SYMBOL, SYMBOL_NONE),
                                      One(PARAM_PLACEMENT, PLACEMENT_LEFT), One(PARAM_SEPARATOR_WIDTH, 100),
                                      One(PARAM_INTEGER_SYMBOL, SEPARATOR_COMMA),
                                      One(PARAM_DECIMAL_SYMBOL, SEPARATOR_FULL_STOP),
                                      One(PARAM_NUMBER_MULTIPLIER, 1), One(PARAM_NUMBER_STAGGER, 0)};
     }},
    {PARAM_RESET_TEXT, "Nbr Reset Text Params",
     [] {
       return std::vector<ResetEntry>{
           One(PARAM_GLYPHS_TOTAL, 10),       One(PARAM_COLUMNS, 3),           One(PARAM_INCLUDE_UPPERCASE, 1),
           One(PARAM_INCLUDE_LOWERCASE, 1),   One(PARAM_INCLUDE_NUMBERS, 0),   One(PARAM_INCLUDE_SYMBOLS, 0),
           One(PARAM_PREVIEW_TEXTURE, 0),     One(PARAM_PREVIEW_OFFSET, 0),    One(PARAM_RANDOMIZE_POSITIONS, 0),
           One(PARAM_RANDOMIZE_EACH_COLUMN, 0), One(PARAM_RANDOM_SEED, 9999)};
     }},
    {PARAM_RESET_LAYOUT, "Nbr Reset Layout Params",
     [] {
       return std::vector<ResetEntry>{One(PARAM_TRACKING, 0),        One(PARAM_UNIFORM_SCALE, 100),
                                      One(PARAM_HEIGHT, 100),        One(PARAM_PERSPECTIVE, 0),
                                      One(PARAM_FEATHER_RADIUS, 0),  One(PARAM_VIEW_FEATHER_MAP, 0),
                                      Colour(PARAM_BACKGROUND_COLOR, 0, 0, 0, 0),
                                      One(PARAM_BACKGROUND_OPACITY, 50)};
     }},
    {PARAM_RESET_ANIMATION, "Nbr Reset Animation Params",
     [] {
       return std::vector<ResetEntry>{
           One(PARAM_SPIN_DIRECTION, SPIN_UP), One(PARAM_FORCE_MINIMUM_SPINS, 0), One(PARAM_IGNORE_IDENTICAL_KEYS, 1),
           One(PARAM_MINIMUM_SPINS, 2),        One(PARAM_STAGGER, 0),             One(PARAM_ORDER_MODIFIER, ORDER_NONE),
           One(PARAM_ORDER_SEED, 9999),        One(PARAM_EASING, EASING_POW),     One(PARAM_EASING_TYPE, EASE_IN_OUT),
           One(PARAM_POW_FACTOR, 15),          One(PARAM_OVERSHOOT, 1.7),         One(PARAM_PERIOD, 0.8),
           One(PARAM_AMPLITUDE, 50)};
     }},
    {PARAM_RESET_QUALITY, "Nbr Reset Quality Params",
     [] {
       return std::vector<ResetEntry>{One(PARAM_MOTION_BLUR_AMOUNT, 100), One(PARAM_MOTION_BLUR_SAMPLES, 128),
                                      One(PARAM_SILENCE_WARNINGS, 0), One(PARAM_WARNING_SIZE, 100)};
     }},
};

// Text for a script string literal: the parameter name goes between double quotes.
std::string ScriptStringContent(const std::string& text) {
  std::string out;
  // Works byte by byte, so each byte of a multi-byte character gets its own escape.
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class UserCommand {
 public:
  // Borrows everything it is given; it lives only for the one Act call made by
  // HandleUserChangedParam.
  UserCommand(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** params, PF_LayerDef* output,
              const PF_UserChangedParamExtra* extra, SuiteHandler& suites, AEGP_EffectRefH effect, ErrorChain& chain)
      : in_data_(in_data), out_data_(out_data), params_(params), output_(output), extra_(extra), suites_(suites),
        effect_(effect), chain_(chain) {}

  void Act(A_long changed) {
    switch (changed) {
      case PARAM_PRODUCT_PAGE:
        OpenWebPage(kProductPageAddress);
        return;
      case PARAM_FREE_PLUGINS:
        OpenWebPage(kFreePluginsAddress);
        return;
      case PARAM_GET_SUPPORT:
        OpenWebPage(kSupportPageAddress);
        return;
      case PARAM_CREATE_TEXTURE:
        RunTextureScript();
        return;
      case PARAM_SCALE_TEXTURE_UP:
        RunScaleScript(2.0);
        return;
      case PARAM_SCALE_TEXTURE_DOWN:
        RunScaleScript(0.5);
        return;
      case PARAM_ADD_TEXT_KEY:
        // The lambda captures by reference, which holds because Then runs it at once.
        chain_.Then([&] { return AddTextKeys(in_data_, out_data_, params_, output_, Extra(), false); });
        return;
      case PARAM_DUPLICATE_KEY:
        chain_.Then([&] { return DuplicateNearestTextKey(in_data_, out_data_, params_, output_, Extra()); });
        return;
      case PARAM_MODE:
        ChangeMode();
        return;
      default:
        // A button matches at most one table entry, since each entry has its own button index.
        for (const ResetButton& reset : kResetButtons)
          if (reset.button == changed) Reset(reset);
    }
  }

 private:
  A_long Mode() const { return params_[PARAM_MODE]->u.pd.value; }
  // The const is removed only to pass extra on as the untyped pointer the text key functions take.
  void* Extra() const { return const_cast<PF_UserChangedParamExtra*>(extra_); }

  void RunScript(const std::string& script) {
    chain_.Then([&] {
      // Then runs the call at once, so the reference to script stays valid throughout.
      return suites_.Get<AEGP_UtilitySuite11>().AEGP_ExecuteScript(0, script.c_str(), true, nullptr, nullptr);
    });
  }

  void RunTextureScript() {
    if (Mode() != MODE_GLYPHS) {
      RunScript(TextTextureScript);
      return;
    }
    // The slider's range keeps it within 1 .. 62; the clamp keeps the script sound if it is not.
    const A_long glyphs = std::clamp<A_long>(params_[PARAM_GLYPHS_TOTAL]->u.sd.value, 1, kMaxGlyphs);
    // In Glyphs mode the placeholder XXXX becomes the clamped count; for example, a slider value
    // of 70 is written as "62".
    std::string script = GlyphTextureScript;
    ReplaceAll(script, "XXXX", std::to_string(glyphs));
    RunScript(script);
  }

  void RunScaleScript(double factor) {
    // The script finds the texture layer parameter by its name.
    const char* textureParam = Mode() == MODE_GLYPHS ? "Source Texture Glyph" : "Source Texture";
    // Six decimals with a full stop whatever the process locale: the script reads it as a number.
    char factorText[32];
    // The end is one short of the buffer so the terminator always fits; 2.0 is written as
    // "2.000000".
    const auto written = std::to_chars(factorText, factorText + sizeof factorText - 1, factor,
                                       std::chars_format::fixed, 6);
    *written.ptr = '\0';
    std::string script = ScaleTextureScript;
    // XXXX becomes the quoted parameter name and YYYY the factor text.
    ReplaceAll(script, "XXXX", ScriptStringContent(textureParam));
    ReplaceAll(script, "YYYY", factorText);
    RunScript(script);
  }

  void ChangeMode() {
    const auto streams = [&]() -> const AEGP_StreamSuite9& { return suites_.Get<AEGP_StreamSuite9>(); };
    AEGP_StreamRefH stream = nullptr;
    // Releases the stream only if a missing suite throws; on the normal path the Always step below
    // does it.
    const ReleaseOnThrow streamGuard([&] { return stream ? streams().AEGP_DisposeStream(stream) : A_Err_NONE; });
    chain_.Then([&] { return streams().AEGP_GetNewEffectStreamByIndex(0, effect_, PARAM_SOURCE_TEXT_CACHE, &stream); });
    if (Mode() == MODE_NUMBERS) {
      A_Boolean enabled = false;
      chain_.Then([&] { return streams().AEGP_GetExpressionState(0, stream, &enabled); });
      // enabled stays false when the query failed, so the expression is then left untouched.
      if (enabled) chain_.Then([&] { return streams().AEGP_SetExpressionState(0, stream, false); });
    } else {
      // Text and Glyphs modes install the cache expression before turning it on, then add text
      // keys with the final argument set to true.
      chain_.Then([&] { return streams().AEGP_SetExpression(0, stream, SourceTextCacheExpression); })
          .Then([&] { return streams().AEGP_SetExpressionState(0, stream, true); })
          .Then([&] { return AddTextKeys(in_data_, out_data_, params_, output_, Extra(), true); });
    }
    // The stream is disposed even after a failed step, and that error counts only if nothing
    // failed first.
    if (stream) chain_.Always([&] { return streams().AEGP_DisposeStream(stream); });
  }

  void Reset(const ResetButton& reset) {
    std::vector<ResetEntry> entries = reset.entries();
    const auto& utility = suites_.Get<AEGP_UtilitySuite7>();
    // The stream suite is acquired on first use: a missing one is met inside the open undo group.
    const auto streams = [&]() -> const AEGP_StreamSuite9& { return suites_.Get<AEGP_StreamSuite9>(); };
    // All the parameter changes form a single undo step under the button's undo name.
    RunInUndoGroup(utility, chain_, reset.undoName, [&] {
      for (ResetEntry& entry : entries) {
        // Stops at the first failed entry, so later parameters keep their values.
        if (!chain_.ok()) break;
        chain_.Then([&] { return streams().AEGP_GetNewEffectStreamByIndex(0, effect_, entry.index, &entry.stream); })
            .Then([&] { return streams().AEGP_SetStreamValue(0, entry.stream, &entry.value); });
        // Each obtained stream is disposed even if setting its value failed.
        if (entry.stream) chain_.Always([&] { return streams().AEGP_DisposeStream(entry.stream); });
      }
    });
  }

  // Borrowed from the host call and never released here.
  PF_InData* in_data_;
  PF_OutData* out_data_;
  PF_ParamDef** params_;
  PF_LayerDef* output_;
  const PF_UserChangedParamExtra* extra_;
  SuiteHandler& suites_;
  AEGP_EffectRefH effect_;
  ErrorChain& chain_;
};

}  // namespace

PF_Err HandleUserChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                              const PF_UserChangedParamExtra* extra) {
  SuiteHandler suites(in_data);
  return WithOwnEffect(in_data, suites, [&](AEGP_EffectRefH effect, ErrorChain& chain) {
    // Without extra there is no changed index, so nothing runs and the result is only the
    // reference's own error.
    if (extra) UserCommand(in_data, out_data, params, output, extra, suites, effect, chain).Act(extra->param_index);
  });
}

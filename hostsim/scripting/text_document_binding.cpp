// TextDocument: a plain value object (text, font, fontSize, fillColor, justification); a text
// layer's "Source Text" hands out copies and takes them back with setValue.
#include "hostsim/scripting/binding.h"

namespace hostsim::scripting {
namespace {

// The values of ParagraphJustification.
constexpr int kLeftJustify = 7413, kRightJustify = 7414, kCenterJustify = 7415;

// The index is normalized first because each push below shifts relative indices; an obj of -1
// would otherwise point at the value just pushed.
void PutFields(duk_context* ctx, duk_idx_t obj, const TextDocument& doc) {
  obj = duk_normalize_index(ctx, obj);
  duk_push_string(ctx, doc.text.c_str());
  duk_put_prop_string(ctx, obj, "text");
  duk_push_string(ctx, doc.font.c_str());
  duk_put_prop_string(ctx, obj, "font");
  duk_push_number(ctx, doc.fontSize);
  duk_put_prop_string(ctx, obj, "fontSize");
  PushNumbers(ctx, doc.fillColor.data(), 3);
  duk_put_prop_string(ctx, obj, "fillColor");
  // Only two values ever come out, CENTER or LEFT, so a document never reports RIGHT_JUSTIFY.
  duk_push_int(ctx, doc.centered ? kCenterJustify : kLeftJustify);
  duk_put_prop_string(ctx, obj, "justification");
}

// Creates a document from one optional argument: text becomes that argument converted to a string,
// and the other fields take TextDocument's defaults.
duk_ret_t Construct(duk_context* ctx) {
  if (!duk_is_constructor_call(ctx)) Fail(ctx, "TextDocument must be called with new");
  duk_push_this(ctx);
  {
    TextDocument doc;
    doc.centered = false;
    if (!duk_is_undefined(ctx, 0)) doc.text = duk_safe_to_string(ctx, 0);
    PutFields(ctx, -1, doc);
  }
  return 0;
}

duk_ret_t ResetCharStyle(duk_context* ctx) {
  duk_push_this(ctx);
  // The stack becomes [this, text], then [this, text, justification], which is why the indices
  // below are -2 for text and -3 for this.
  duk_get_prop_string(ctx, -1, "text");
  {
    // The character style goes back to the host's defaults; the paragraph stays.
    duk_get_prop_string(ctx, -2, "justification");
    TextDocument doc;
    doc.text = duk_safe_to_string(ctx, -2);
    doc.font = "ArialMT";
    doc.fontSize = 36;
    doc.centered = duk_to_int(ctx, -1) == kCenterJustify;
    PutFields(ctx, -3, doc);
  }
  return 0;
}

}  // namespace

void PushTextDocument(duk_context* ctx, const TextDocument& doc) {
  PushWithProto(ctx, kTextDocumentProto);
  PutFields(ctx, -1, doc);
}

// A bare string sets only doc->text and leaves every other field of *doc untouched. A non-object
// returns false and changes nothing.
bool ReadTextDocument(duk_context* ctx, duk_idx_t idx, TextDocument* doc) {
  idx = duk_normalize_index(ctx, idx);
  if (duk_is_string(ctx, idx)) {
    doc->text = duk_get_string(ctx, idx);
    return true;
  }
  if (!duk_is_object(ctx, idx)) return false;
  duk_get_prop_string(ctx, idx, "text");
  doc->text = duk_safe_to_string(ctx, -1);
  duk_get_prop_string(ctx, idx, "font");
  doc->font = duk_safe_to_string(ctx, -1);
  duk_get_prop_string(ctx, idx, "fontSize");
  doc->fontSize = duk_to_number(ctx, -1);
  duk_get_prop_string(ctx, idx, "justification");
  // This host lays text out left-aligned or centred; right alignment is drawn as left.
  doc->centered = duk_to_int(ctx, -1) == kCenterJustify;
  // Pops the four values read above before fillColor is pushed.
  duk_pop_n(ctx, 4);
  duk_get_prop_string(ctx, idx, "fillColor");
  ReadNumbers(ctx, -1, doc->fillColor.data(), 3);
  duk_pop(ctx);
  return true;
}

void InitTextDocument(duk_context* ctx) {
  duk_push_global_object(ctx);
  duk_push_c_function(ctx, &Construct, 1);
  duk_push_object(ctx);
  duk_push_c_function(ctx, &ResetCharStyle, 0);
  duk_put_prop_string(ctx, -2, "resetCharStyle");
  // The prototype is duplicated so one copy can be stashed for PushTextDocument and the other set
  // as the constructor's prototype.
  duk_dup(ctx, -1);
  StashProto(ctx, kTextDocumentProto);
  duk_put_prop_string(ctx, -2, "prototype");
  duk_put_prop_string(ctx, -2, "TextDocument");
  duk_push_object(ctx);
  duk_push_int(ctx, kLeftJustify);
  duk_put_prop_string(ctx, -2, "LEFT_JUSTIFY");
  duk_push_int(ctx, kRightJustify);
  duk_put_prop_string(ctx, -2, "RIGHT_JUSTIFY");
  duk_push_int(ctx, kCenterJustify);
  duk_put_prop_string(ctx, -2, "CENTER_JUSTIFY");
  duk_put_prop_string(ctx, -2, "ParagraphJustification");
  // Pops the global object pushed at the start.
  duk_pop(ctx);
}

}  // namespace hostsim::scripting

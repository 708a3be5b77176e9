// The diagram read by expat, loaded at run time as Graphviz is (only --diagram needs it): fed in
// chunks, so that its buffer holds a chunk and not a copy of the document; each element and
// attribute looked at as it is read, the first refusal stopping the parse.

#include "export/diagram_input.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "export/expat_library.h"
#include "tools/command_line.h"
#include "tools/shown.h"

namespace lf::exporter {

namespace {

// Vets an SVG document and returns its root element as a view into the caller's bytes.
// diagram_root takes a table of expat's functions from load_expat, hands the parser one Reading as
// user data and feeds it the text. The handlers share that Reading: they note the byte offsets
// where the root begins and ends, or store a refusal and stop the parser. Stopping makes XML_Parse
// fail, so diagram_root looks for a refusal before it asks expat for an error. The offsets count
// from the start of the text fed in, which is why they can cut the same text at the end.
struct Expat {
  decltype(&::XML_ParserCreateNS) ParserCreateNS;
  decltype(&::XML_ParserFree) ParserFree;
  decltype(&::XML_SetUserData) SetUserData;
  decltype(&::XML_SetElementHandler) SetElementHandler;
  decltype(&::XML_SetEntityDeclHandler) SetEntityDeclHandler;
  decltype(&::XML_SetSkippedEntityHandler) SetSkippedEntityHandler;
  decltype(&::XML_Parse) Parse;
  decltype(&::XML_StopParser) StopParser;
  decltype(&::XML_GetErrorCode) GetErrorCode;
  decltype(&::XML_ErrorString) ErrorString;
  decltype(&::XML_GetCurrentLineNumber) GetCurrentLineNumber;
  decltype(&::XML_GetCurrentByteIndex) GetCurrentByteIndex;
  decltype(&::XML_GetCurrentByteCount) GetCurrentByteCount;
};

// F is deduced from the table's member, so the untyped address is cast to exactly the signature
// that expat.h declares.
template <typename F>
bool find(void* library, const char* name, F& function, std::string& error) {
  function = reinterpret_cast<F>(expat_symbol(library, name));
  if (!function)
    error = std::string("expat has no ") + name;
  return function != nullptr;
}

// Two failures are told apart: no library sets `missing` and leaves `error` empty, a library
// without one of the functions sets `error` alone.
bool load(Expat& x, std::string& error, bool& missing) {
  void* library = open_expat();
  if (!library) {
    missing = true;
    return false;
  }
  // The && chain stops at the first absent function, so `error` names that one.
  return find(library, "XML_ParserCreateNS", x.ParserCreateNS, error) &&
         find(library, "XML_ParserFree", x.ParserFree, error) &&
         find(library, "XML_SetUserData", x.SetUserData, error) &&
         find(library, "XML_SetElementHandler", x.SetElementHandler, error) &&
         find(library, "XML_SetEntityDeclHandler", x.SetEntityDeclHandler, error) &&
         find(library, "XML_SetSkippedEntityHandler", x.SetSkippedEntityHandler, error) &&
         find(library, "XML_Parse", x.Parse, error) &&
         find(library, "XML_StopParser", x.StopParser, error) &&
         find(library, "XML_GetErrorCode", x.GetErrorCode, error) &&
         find(library, "XML_ErrorString", x.ErrorString, error) &&
         find(library, "XML_GetCurrentLineNumber", x.GetCurrentLineNumber, error) &&
         find(library, "XML_GetCurrentByteIndex", x.GetCurrentByteIndex, error) &&
         find(library, "XML_GetCurrentByteCount", x.GetCurrentByteCount, error);
}

Result<const Expat*, Failure> load_expat() {
  static Expat x{};
  static std::string error;
  static bool missing = false;
  // Initialised once, on the first call: later calls reuse the table, or the same failure, without
  // trying the library again. The three statics above must come first, since load writes to them.
  static const bool loaded = load(x, error, missing);
  if (loaded)
    return &x;
  if (missing)
    return Failure{{0, std::string("reading the diagram needs expat: ") + expat_remedy()},
                   kExportCannotHere};
  return Failure{{0, "cannot read the diagram: " + error}};
}

// Names come as "NAMESPACE<kSeparator>LOCAL", or LOCAL alone outside a namespace.
constexpr char kSeparator = '\x1f';

// Comparing local names makes a prefix irrelevant: "NS\x1fscript" and "script" both give "script".
std::string_view local_name(std::string_view name) {
  const std::size_t at = name.rfind(kSeparator);
  return at == std::string_view::npos ? name : name.substr(at + 1);
}

// Only `text` is lowered, so `prefix` must be given in lower case: "OnLoad" matches "on".
bool starts_without_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           // The cast matters for bytes above 127: tolower is undefined for a negative char other
           // than EOF.
           return std::tolower(static_cast<unsigned char>(c)) == lower;
         });
}

// What the handlers learn as the document is read.
struct Reading {
  const Expat* x = nullptr;
  XML_Parser parser = nullptr;
  // Elements now open; 0 before the root starts and again once it has ended.
  int depth = 0;
  std::size_t root_begin = 0, root_end = 0;
  bool root_closed = false;
  std::optional<Fault> refusal;

  // Keeps the first reason only, since expat may still call a handler or two after XML_StopParser.
  void refuse(std::string why) {
    if (refusal)
      return;
    refusal = fault_at(static_cast<int>(x->GetCurrentLineNumber(parser)), std::move(why));
    // XML_FALSE makes the stop final rather than a pause, so XML_Parse returns an error.
    x->StopParser(parser, XML_FALSE);
  }
};

void XMLCALL start_element(void* data, const XML_Char* name, const XML_Char** attributes) {
  Reading& r = *static_cast<Reading*>(data);
  const std::string_view local = local_name(name);
  // The old depth is tested, so only the root sees 0; the increment comes before any refusal.
  if (r.depth++ == 0) {
    r.root_begin = static_cast<std::size_t>(r.x->GetCurrentByteIndex(r.parser));
    if (local != "svg")
      return r.refuse("not an SVG document: its root element is <" + clipped(local) + ">");
  }
  if (local == "script")
    return r.refuse("the diagram holds a script (<script>), which the picture does not carry");
  if (local == "foreignObject")
    return r.refuse(
        "the diagram holds a foreign object (<foreignObject>), which the picture "
        "does not carry");
  // expat passes names and values alternately, ended by a null pointer, hence the step of 2.
  for (const XML_Char** a = attributes; *a; a += 2) {
    const std::string_view attribute = local_name(a[0]);
    if (starts_without_case(attribute, "on"))
      return r.refuse("the diagram holds an event attribute (" + clipped(attribute) +
                      "), which the picture does not carry");
    std::string_view value = a[1];
    // A blank or empty value gives npos, which min turns into the value's size, leaving an empty
    // view.
    value.remove_prefix(std::min(value.find_first_not_of(" \t\r\n"), value.size()));
    if (starts_without_case(value, "javascript:"))
      return r.refuse("the diagram holds a script (a javascript: value of " + clipped(attribute) +
                      "), which the picture does not carry");
  }
}

void XMLCALL end_element(void* data, const XML_Char*) {
  Reading& r = *static_cast<Reading*>(data);
  if (--r.depth == 0) {
    // The closing tag's offset plus its length is one past its ">": a "</svg>" at byte 100 gives
    // 106.
    r.root_end = static_cast<std::size_t>(r.x->GetCurrentByteIndex(r.parser) +
                                          r.x->GetCurrentByteCount(r.parser));
    r.root_closed = true;
  }
}

// Declared entities would be lost with the prologue (and an entity may expand without bound).
void XMLCALL entity_declaration(void* data, const XML_Char* name, int, const XML_Char*, int,
                                const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*) {
  static_cast<Reading*>(data)->refuse("the diagram declares an entity (" + clipped(name) +
                                      "), which the picture does not carry");
}

// Reached when the document names an external DTD, which is not read here: expat then skips an
// unknown entity instead of failing. Without such a DTD, expat itself reports the undefined entity
// as an error.
void XMLCALL skipped_entity(void* data, const XML_Char* name, int) {
  static_cast<Reading*>(data)->refuse(
      "the diagram refers to an entity that it does not declare (&" + clipped(name) + ";)");
}

// Frees the parser on every way out.
class Parser {
 public:
  // `x` is kept by reference and must outlive the parser; load_expat's static table does.
  explicit Parser(const Expat& x) : x_(x), parser_(x.ParserCreateNS("UTF-8", kSeparator)) {}
  ~Parser() {
    if (parser_)
      x_.ParserFree(parser_);
  }
  // A copy would free the same parser twice.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  XML_Parser get() const { return parser_; }

 private:
  const Expat& x_;
  XML_Parser parser_;
};

}  // namespace

Result<std::string_view, Failure> diagram_root(std::string_view svg) {
  const Result<const Expat*, Failure> loaded = load_expat();
  if (!loaded.ok())
    return loaded.fault();
  const Expat& x = *loaded.value();
  // Read as UTF-8 whatever it declares: the picture that carries its bytes is UTF-8.
  const Parser parser(x);
  // ParserCreateNS returns null when it cannot get memory.
  if (!parser.get())
    memory_exhausted();
  Reading r;
  r.x = &x;
  r.parser = parser.get();
  x.SetUserData(parser.get(), &r);
  x.SetElementHandler(parser.get(), start_element, end_element);
  x.SetEntityDeclHandler(parser.get(), entity_declaration);
  x.SetSkippedEntityHandler(parser.get(), skipped_entity);
  // In chunks: given the whole document at once, expat would copy it into its own buffer.
  constexpr std::size_t kChunk = 1 << 16;
  for (std::size_t at = 0;; at += kChunk) {
    const std::string_view chunk = svg.substr(std::min(at, svg.size()), kChunk);
    // The last chunk tells expat that the document ends, which turns an unclosed element into an
    // error. 70000 bytes go as 65536 and then 4464; an empty document goes as one empty last
    // chunk.
    const bool last = at + kChunk >= svg.size();
    if (x.Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), last) !=
        XML_STATUS_OK) {
      // Comes first because a stopped parse would otherwise be reported as expat's "aborted"
      // error.
      if (r.refusal)
        return Failure{*r.refusal};
      const XML_Error error = x.GetErrorCode(parser.get());
      if (error == XML_ERROR_NO_MEMORY)
        memory_exhausted();
      return Failure{{static_cast<int>(x.GetCurrentLineNumber(parser.get())),
                      std::string("not well-formed XML: ") + x.ErrorString(error)}};
    }
    if (last)
      break;
  }
  if (!r.root_closed)  // expat reports a document without a root as malformed already
    return Failure{{0, "not an SVG document: it has no root element"}};
  // Leaves out whatever surrounds the root, such as the XML declaration, the DOCTYPE and outer
  // comments.
  return svg.substr(r.root_begin, r.root_end - r.root_begin);
}

}  // namespace lf::exporter

// The picture: the network handed to Graphviz as a graph and laid out by dot, its SVG placed
// beside a voltage profile drawn here, under a title and above a caption, in one document.

#include "export/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/diagram_input.h"
#include "export/fixed_text.h"
#include "export/layout.h"
#include "network/decimal_double.h"

namespace lf::exporter {

namespace {

constexpr double kLow = 0.95, kHigh = 1.05;

std::string text_of(const Value& v, int decimals, const char* unit = "") {
  if (!v)
    return std::string("?") + unit;
  if (std::isnan(*v))
    return std::string("NaN") + unit;
  if (std::isinf(*v))
    return std::string(*v > 0 ? "+inf" : "-inf") + unit;
  return fixed(*v, decimals) + unit;
}

struct Rgb {
  int r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
          static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
          static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

std::string hex(Rgb c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const int part : {c.r, c.g, c.b}) {
    text += kDigits[(part >> 4) & 15];
    text += kDigits[part & 15];
  }
  return text;
}

// The colour of a voltage magnitude: greens within the limits, deepening blues below 0.95 and
// reds above 1.05 (darkest 0.05 pu beyond the limit), grey when unknown.
Rgb colour(const Value& vm) {
  if (!vm || !std::isfinite(*vm))
    return {189, 189, 189};
  const double v = *vm;
  if (v < kLow)
    return mix({158, 202, 225}, {8, 48, 107}, (kLow - v) / 0.05);
  if (v > kHigh)
    return mix({252, 146, 114}, {165, 15, 21}, (v - kHigh) / 0.05);
  return mix({199, 233, 192}, {116, 196, 118}, 1 - std::abs(v - 1.0) / 0.05);
}

bool dark(Rgb c) {
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 128;
}

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// The breadth-first depth of every bus from the slack bus (the first bus of type 0, else bus
// 1): dot hangs the tree of a radial feeder from it.
std::vector<int> depths(const Report& r) {
  const std::size_t n = r.buses.size();
  std::size_t root = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (r.buses[i].type && *r.buses[i].type == 0) {
      root = i;
      break;
    }
  }
  // Each bus's neighbours once, so that a report of thousands of lines is not scanned whole
  // for every bus.
  std::vector<std::vector<std::size_t>> neighbours(n);
  for (const EchoLine& l : r.lines) {
    const std::size_t a = static_cast<std::size_t>(l.from - 1),
                      b = static_cast<std::size_t>(l.to - 1);
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  std::vector<int> depth(n, -1);
  std::deque<std::size_t> queue = {root};
  depth[root] = 0;
  while (!queue.empty()) {
    const std::size_t at = queue.front();
    queue.pop_front();
    for (const std::size_t other : neighbours[at]) {
      if (depth[other] < 0) {
        depth[other] = depth[at] + 1;
        queue.push_back(other);
      }
    }
  }
  return depth;
}

// An SVG attribute: its name and its value as written.
struct Attribute {
  const char* name;
  std::string value;
};

// A coordinate or a length in points, as the document writes every one: one decimal.
std::string pt(double value) {
  return fixed(value, 1);
}

std::string attributes(std::initializer_list<Attribute> list) {
  std::string out;
  for (const Attribute& a : list)
    out.append(" ").append(a.name).append("=\"").append(a.value).append("\"");
  return out;
}

// <name attributes/>, or <name attributes>content</name>; `content` is markup already.
std::string element(std::string_view name, std::initializer_list<Attribute> list,
                    std::optional<std::string_view> content = std::nullopt) {
  std::string out = "<" + std::string(name) + attributes(list);
  if (!content)
    return out + "/>";
  return out + ">" + std::string(*content) + "</" + std::string(name) + ">";
}

// The document's elements, one a line.
class SvgLines {
 public:
  void add(std::string_view markup) { text_.append(markup).append("\n"); }
  void add(std::string_view name, std::initializer_list<Attribute> list,
           std::optional<std::string_view> content = std::nullopt) {
    add(element(name, list, content));
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

constexpr const char* kFont = "Helvetica,Arial,sans-serif";
constexpr const char* kGrey = "#888888";
constexpr const char* kLimitRed = "#cb181d";

// Graphviz's root element placed at (x, y): its opening written anew, then the rest of it as
// it stands (a view: a diagram of 250 MB is not copied until the picture is made).
struct Placed {
  std::string opening;
  std::string_view rest;
};

// The root element of the SVG that Graphviz writes, placed at (x, y); its width and height in
// points. Nothing when it does not open with its size in points.
std::optional<Placed> placed(std::string_view body, double x, double y, double& width,
                             double& height) {
  // It opens <svg width="206pt" height="404pt"
  std::size_t at = 0;
  for (const auto& [key, value] :
       {std::pair{"<svg width=\"", &width}, {"pt\" height=\"", &height}}) {
    const std::string_view k = key;
    if (body.compare(at, k.size(), k) != 0)
      return std::nullopt;
    at += k.size();
    const std::size_t end = body.find_first_not_of("0123456789.", at);
    const std::optional<double> read =
        decimal_double(body.substr(at, end == std::string_view::npos ? 0 : end - at));
    if (!read)
      return std::nullopt;
    *value = *read;
    at = end;
  }
  if (body.compare(at, 3, "pt\"") != 0)
    return std::nullopt;
  return Placed{
      "<svg" +
          attributes({{"x", pt(x)}, {"y", pt(y)}, {"width", pt(width)}, {"height", pt(height)}}),
      body.substr(at + 3)};
}

struct Box {
  double width = 0, height = 0;
};

// The profile's plot: its frame within the group and the |V| range it spans, whole hundredths
// around every finite magnitude and at least 0.94 to 1.06.
struct Plot {
  double left = 46, top = 28, width = 0, height = 220;
  double lo = 0.94, hi = 1.06;
  std::size_t buses = 0;

  double y_of(double v) const { return top + height * (hi - v) / (hi - lo); }
  double x_of(std::size_t i) const {
    return left + (static_cast<double>(i) + 0.5) * width / static_cast<double>(buses);
  }
  double bottom() const { return top + height; }
  double right() const { return left + width; }
};

// A label at 10 points has its baseline 4 points under the mark it names, so that it stands
// centred on it; the axis's ticks reach 4 points left of the frame.
constexpr double kLabelBaseline = 4;
constexpr double kTickLength = 4;

Plot plot_of(const Solution& s) {
  const Report& r = s.report;
  Plot plot;
  plot.buses = r.buses.size();
  // Room for each bus's label under the plot (about 6 points a digit at 10 points), case
  // numbers of five digits among them.
  std::size_t widest = 0;
  for (const EchoBus& bus : r.buses)
    widest = std::max(widest, std::to_string(bus_name(s, bus.number)).size());
  const double step = std::max(26.0, 6.0 * static_cast<double>(widest) + 8);
  plot.width = std::max(150.0, step * static_cast<double>(plot.buses));
  for (const Voltage& v : r.voltages) {
    if (v.vm && std::isfinite(*v.vm)) {
      plot.lo = std::min(plot.lo, std::floor((*v.vm - 0.005) * 100) / 100);
      plot.hi = std::max(plot.hi, std::ceil((*v.vm + 0.005) * 100) / 100);
    }
  }
  return plot;
}

// The frame, the band within the limits, the |V| ticks every 0.01 pu (labelled every 0.02, or
// 0.05 on a tall range) and the two limits, dashed.
void draw_axes(const Plot& p, SvgLines& svg) {
  svg.add("rect", {{"x", pt(p.left)},
                   {"y", pt(p.top)},
                   {"width", pt(p.width)},
                   {"height", pt(p.height)},
                   {"fill", "#fafafa"},
                   {"stroke", kGrey},
                   {"class", "frame"}});
  svg.add("rect", {{"x", pt(p.left)},
                   {"y", pt(p.y_of(kHigh))},
                   {"width", pt(p.width)},
                   {"height", pt(p.y_of(kLow) - p.y_of(kHigh))},
                   {"fill", "#e5f5e0"},
                   {"class", "band"}});
  const int ticks = static_cast<int>(std::lround((p.hi - p.lo) * 100));
  const int every = ticks > 24 ? 5 : 2;
  for (int t = 0; t <= ticks; ++t) {
    const int hundredths = static_cast<int>(std::lround(p.lo * 100)) + t;
    const double y = p.y_of(hundredths / 100.0);
    svg.add("line", {{"x1", pt(p.left - kTickLength)},
                     {"y1", pt(y)},
                     {"x2", pt(p.left)},
                     {"y2", pt(y)},
                     {"stroke", kGrey}});
    if (hundredths % every == 0)
      svg.add("text",
              {{"x", pt(p.left - kTickLength - 2)},
               {"y", pt(y + kLabelBaseline)},
               {"font-size", "10"},
               {"text-anchor", "end"}},
              fixed(hundredths / 100.0, 2));
  }
  for (const double limit : {kLow, kHigh}) {
    const double y = p.y_of(limit);
    svg.add("line", {{"x1", pt(p.left)},
                     {"y1", pt(y)},
                     {"x2", pt(p.right())},
                     {"y2", pt(y)},
                     {"stroke", kLimitRed},
                     {"stroke-dasharray", "5,3"},
                     {"class", "limit"}});
    svg.add("text",
            {{"x", pt(p.right() + 4)},
             {"y", pt(y + kLabelBaseline)},
             {"font-size", "10"},
             {"fill", kLimitRed},
             {"class", "limit"}},
            fixed(limit, 2));
  }
}

// Each bus's label under the plot, the profile through the magnitudes (broken where one is
// missing rather than drawn across it), a dot per bus in its colour, and the axis's name.
void draw_profile(const Solution& s, const Plot& p, SvgLines& svg) {
  const Report& r = s.report;
  std::string path;
  bool gap = true;
  for (std::size_t i = 0; i < p.buses; ++i) {
    const Value& vm = r.voltages[i].vm;
    const double x = p.x_of(i);
    svg.add(
        "text",
        {{"x", pt(x)}, {"y", pt(p.bottom() + 14)}, {"font-size", "10"}, {"text-anchor", "middle"}},
        std::to_string(bus_name(s, r.buses[i].number)));
    if (!vm || !std::isfinite(*vm)) {
      gap = true;
      continue;
    }
    path += (gap ? " M" : " L") + pt(x) + "," + pt(p.y_of(*vm));
    gap = false;
  }
  if (!path.empty())
    svg.add("path", {{"d", path.substr(1)},
                     {"fill", "none"},
                     {"stroke", "#555555"},
                     {"stroke-width", "1.2"},
                     {"class", "trace"}});
  for (std::size_t i = 0; i < p.buses; ++i) {
    const Value& vm = r.voltages[i].vm;
    if (!vm || !std::isfinite(*vm))
      continue;
    const std::string title = "bus " + std::to_string(bus_name(s, r.buses[i].number)) + ": " +
                              fixed(*vm, kMagnitudeDecimals) + " pu";
    svg.add("circle",
            {{"cx", pt(p.x_of(i))},
             {"cy", pt(p.y_of(*vm))},
             {"r", "4.5"},
             {"fill", hex(colour(vm))},
             {"stroke", "#333333"}},
            element("title", {}, title));
  }
  svg.add("text",
          {{"x", pt(p.left + p.width / 2)},
           {"y", pt(p.bottom() + 30)},
           {"font-size", "11"},
           {"text-anchor", "middle"}},
          "bus");
}

// The colour scale from its heading's baseline `y`: seven swatches and their |V|, and what the
// colours say. Gives the width of a swatch.
double draw_colour_scale(const Plot& p, double y, SvgLines& svg) {
  svg.add("text", {{"x", pt(p.left)}, {"y", pt(y)}, {"font-size", "11"}, {"font-weight", "bold"}},
          "Bus colour: |V| in pu");
  y += 8;
  // Wide enough for its labels however narrow the plot.
  const double swatch = std::max(p.width / 7, 34.0);
  const double shown[] = {0.90, 0.93, 0.96, 1.00, 1.04, 1.07, 1.10};
  for (int i = 0; i < 7; ++i) {
    const Rgb c = colour(shown[i]);
    svg.add("rect", {{"x", pt(p.left + i * swatch)},
                     {"y", pt(y)},
                     {"width", pt(swatch)},
                     {"height", "16"},
                     {"fill", hex(c)}});
    svg.add("text",
            {{"x", pt(p.left + (i + 0.5) * swatch)},
             {"y", pt(y + 12)},
             {"font-size", "9"},
             {"text-anchor", "middle"},
             {"fill", dark(c) ? "#ffffff" : "#000000"},
             {"class", "swatch"}},
            fixed(shown[i], 2));
  }
  svg.add("text", {{"x", pt(p.left)}, {"y", pt(y + 30)}, {"font-size", "10"}},
          "blue below 0.95, green within, red above 1.05, grey unknown");
  return swatch;
}

// The three kinds of bus, each mark drawn as the diagram draws it, 22 by 14 points with its
// top 11 points above the baseline `y` of its text, 20 points a line, and the double outline of
// a bus that generates. Gives the last baseline.
double draw_bus_kinds(const Plot& p, double y, SvgLines& svg) {
  const auto text = [&](std::string_view what) {
    svg.add("text", {{"x", pt(p.left + 30)}, {"y", pt(y)}, {"font-size", "10"}}, what);
  };
  svg.add(element("rect", {{"x", pt(p.left)},
                           {"y", pt(y - 11)},
                           {"width", "22"},
                           {"height", "14"},
                           {"fill", "none"},
                           {"stroke", "#000000"},
                           {"class", "mark"}}) +
          element("rect", {{"x", pt(p.left + 2.5)},
                           {"y", pt(y - 8.5)},
                           {"width", "17"},
                           {"height", "9"},
                           {"fill", "none"},
                           {"stroke", "#000000"},
                           {"class", "mark"}}));
  text("slack bus");
  y += 20;
  svg.add("rect", {{"x", pt(p.left)},
                   {"y", pt(y - 11)},
                   {"width", "22"},
                   {"height", "14"},
                   {"rx", "5"},
                   {"fill", "none"},
                   {"stroke", "#000000"},
                   {"class", "mark"}});
  text("regulated bus (P and |V| held)");
  y += 20;
  const auto ellipse = [&](double rx, double ry) {
    return element("ellipse", {{"cx", pt(p.left + 11)},
                               {"cy", pt(y - 4)},
                               {"rx", pt(rx)},
                               {"ry", pt(ry)},
                               {"fill", "none"},
                               {"stroke", "#000000"},
                               {"class", "mark"}});
  };
  svg.add(ellipse(11, 7));
  text("load bus");
  y += 20;
  svg.add(ellipse(11, 7) + ellipse(8, 4.5));
  text("double outline: generation at the bus");
  return y;
}

// The voltage profile at (x0, y0): |V| of every bus with the two limits, and the legend below
// it; `box` is set to the room it takes.
std::string profile(const Solution& s, double x0, double y0, Box& box) {
  const Plot p = plot_of(s);
  SvgLines svg;
  svg.add("<g" +
          attributes({{"transform", "translate(" + pt(x0) + "," + pt(y0) + ")"},
                      {"font-family", kFont},
                      {"class", "profile"}}) +
          ">");
  svg.add("text", {{"x", pt(p.left)}, {"y", "14"}, {"font-size", "13"}, {"font-weight", "bold"}},
          "Voltage profile, |V| in pu");
  draw_axes(p, svg);
  draw_profile(s, p, svg);
  // The legend below the plot.
  const double legend = p.bottom() + 54;
  const double swatch = draw_colour_scale(p, legend, svg);
  const double bottom = draw_bus_kinds(p, legend + 8 + 30 + 22, svg);
  svg.add("</g>");
  // The widest legend text is about 300 points.
  box = {std::max({p.right() + 40, p.left + 7 * swatch, p.left + 310}), bottom + 10};
  return svg.text();
}

// Whether the data give the bus any generation.
bool generates(const EchoBus& bus) {
  for (const Value& v : {bus.pg, bus.qg}) {
    if (v && *v != 0)
      return true;
  }
  return false;
}

// A bus's node: its name, |V| and angle, coloured by |V|, shaped by its kind.
GraphObject bus_node(const Solution& s, std::size_t i) {
  const EchoBus& bus = s.report.buses[i];
  const Voltage& v = s.report.voltages[i];
  const std::string name = std::to_string(bus_name(s, bus.number));
  GraphObject node;
  node.name = "bus" + std::to_string(i + 1);
  const Rgb fill = colour(v.vm);
  const std::string kind = bus_kind(bus.type);
  node.attributes = {
      {"label", "bus " + name + "\n" + text_of(v.vm, kMagnitudeDecimals, " pu") + "\n" +
                    text_of(v.va, kAngleDecimals, "\xc2\xb0")},
      {"fontname", "Helvetica"},
      {"fontsize", "11"},
      {"fillcolor", hex(fill)},
      {"fontcolor", dark(fill) ? "#ffffff" : "#000000"},
      {"tooltip", kind + " bus " + name},
  };
  node.attributes.emplace_back("shape", kind == "load" ? "ellipse" : "box");
  // A double outline for a bus that generates: the slack bus, and any with generation in its
  // data, a load bus among them.
  if (kind == "slack" || generates(bus))
    node.attributes.emplace_back("peripheries", "2");
  node.attributes.emplace_back("style", kind == "regulated" ? "rounded,filled" : "filled");
  if (kind != "load")
    node.attributes.emplace_back("penwidth", "1.5");
  return node;
}

// Line i's edge, away from the slack bus (so that dot ranks the buses by their distance from
// it), its arrow where the active power goes and its width growing with |P| up to `max_p`.
GraphObject line_edge(const Report& r, std::size_t i, const std::vector<int>& depth, double max_p) {
  const EchoLine& l = r.lines[i];
  const Flow& f = r.flows[i];
  const std::size_t a = static_cast<std::size_t>(l.from - 1),
                    b = static_cast<std::size_t>(l.to - 1);
  const bool outward = depth[a] <= depth[b];
  GraphObject edge;
  edge.tail = outward ? a : b;
  edge.head = outward ? b : a;
  edge.name = "line" + std::to_string(i + 1);
  // The end where active power enters the line, and what enters there; told by the other end
  // when this one is missing.
  const bool from_sends = f.p_from ? !(*f.p_from < 0) : !(f.p_to && *f.p_to > 0);
  const Value& p = from_sends ? f.p_from : f.p_to;
  const Value& q = from_sends ? f.q_from : f.q_to;
  const double width =
      1.0 + (max_p > 0 && p && std::isfinite(*p) ? 5.0 * std::abs(*p) / max_p : 0.0);
  // dot sets a label beside its edge as if the edge were a hairline: blanks around the text,
  // more the wider the line, keep it clear of the shaft.
  const std::string pad(static_cast<std::size_t>(2 + std::lround(width / 2)), ' ');
  const std::string label =
      pad + text_of(p, 2, " MW") + pad + "\n" + pad + text_of(q, 2, " Mvar") + pad;
  edge.attributes = {
      {"label", label},
      {"fontname", "Helvetica"},
      {"fontsize", "9"},
      {"dir", from_sends == outward ? "forward" : "back"},
      {"penwidth", fixed(width, 2)},
      {"arrowsize", fixed(0.6 + 0.1 * width, 2)},
      {"color", "#404040"},
      {"tooltip", "line " + std::to_string(i + 1)},
  };
  if (depth[a] == depth[b])
    edge.attributes.emplace_back("constraint", "false");
  return edge;
}

}  // namespace

PictureGraph picture_graph(const Solution& s) {
  const Report& r = s.report;
  const std::vector<int> depth = depths(r);
  bool tree = r.lines.size() + 1 == r.buses.size();
  for (const int d : depth)
    tree = tree && d >= 0;

  PictureGraph graph;
  graph.attributes = {{"rankdir", "TB"},
                      {"nodesep", "0.5"},
                      {"ranksep", tree ? "0.7" : "0.9"},
                      {"fontname", "Helvetica"},
                      {"bgcolor", "transparent"}};
  for (std::size_t i = 0; i < r.buses.size(); ++i)
    graph.nodes.push_back(bus_node(s, i));
  double max_p = 0;
  for (const Flow& f : r.flows) {
    for (const Value& p : {f.p_from, f.p_to}) {
      if (p && std::isfinite(*p))
        max_p = std::max(max_p, std::abs(*p));
    }
  }
  for (std::size_t i = 0; i < r.lines.size(); ++i)
    graph.edges.push_back(line_edge(r, i, depth, max_p));
  return graph;
}

namespace {

// A DOT string: quoted, with its quotes, backslashes and line ends escaped.
std::string dot_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string dot_attributes(const std::vector<std::pair<std::string, std::string>>& attributes) {
  std::string out;
  for (const auto& [name, value] : attributes)
    out += (out.empty() ? " [" : ", ") + name + "=" + dot_string(value);
  return out.empty() ? out : out + "]";
}

}  // namespace

std::string dot_text(const PictureGraph& graph) {
  std::string out = "digraph network {\n";
  for (const auto& [name, value] : graph.attributes)
    out += "  " + name + "=" + dot_string(value) + ";\n";
  for (const GraphObject& node : graph.nodes)
    out += "  " + dot_string(node.name) + dot_attributes(node.attributes) + ";\n";
  for (const GraphObject& edge : graph.edges) {
    std::vector<std::pair<std::string, std::string>> attributes = {{"key", edge.name}};
    attributes.insert(attributes.end(), edge.attributes.begin(), edge.attributes.end());
    out += "  " + dot_string(graph.nodes[edge.tail].name) + " -> " +
           dot_string(graph.nodes[edge.head].name) + dot_attributes(attributes) + ";\n";
  }
  return out + "}\n";
}

namespace {

// The lines under the picture: the run and its losses, then how to read the diagram.
std::vector<std::string> caption(const Solution& s) {
  const Report& r = s.report;
  std::string run = !r.sweeps        ? std::string("Solved in more than 9999 sweeps")
                    : *r.sweeps == 0 ? std::string("No sweep made: the initial voltages")
                    : *r.sweeps == 1 ? std::string("Solved in 1 sweep")
                                     : "Solved in " + std::to_string(*r.sweeps) + " sweeps";
  run += "; losses " + text_of(r.loss_p, kLossDecimals, " MW") + ", " +
         text_of(r.loss_q, kLossDecimals, " Mvar");
  if (s.base_mva)
    run += "; base " + fixed(*s.base_mva, *s.base_mva == std::floor(*s.base_mva) ? 0 : 2) + " MVA";
  return {run, "Arrows point where active power flows; width grows with |P|.",
          "Each line is labelled with the P and Q entering it at its sending end."};
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

namespace {

// The colours on a dark screen: the paper dark, what is drawn on it light; the buses keep their
// colours, and their text its own. On paper, and where there are no style sheets, the colours
// of the attributes. Every rule is scoped to the picture, which a page may hold inline.
constexpr std::string_view kDarkStyle =
    "<style>@media screen and (prefers-color-scheme: dark) {"
    " .loadflow-picture .paper { fill: #1c1c1a; }"
    " .loadflow-picture > text, .loadflow-picture .edge text,"
    " .loadflow-picture .profile text:not(.swatch):not(.limit) { fill: #e8e8e3; }"
    " .loadflow-picture .edge path { stroke: #c8c8c0; }"
    " .loadflow-picture .edge polygon { fill: #c8c8c0; stroke: #c8c8c0; }"
    " .loadflow-picture .node polygon, .loadflow-picture .node ellipse,"
    " .loadflow-picture .node path, .loadflow-picture .mark { stroke: #e8e8e3; }"
    " .loadflow-picture .frame { fill: #262624; }"
    " .loadflow-picture .band { fill: #203a20; }"
    " .loadflow-picture .trace { stroke: #bdbdb5; }"
    " .loadflow-picture .limit { fill: #ff8a80; }"
    " .loadflow-picture line.limit { stroke: #ff8a80; }"
    " }</style>";

// The document: a title over the diagram and the profile side by side, the caption below;
// every part `kMargin` from the edges. Nothing when the diagram's root element (`diagram`) does
// not open as Graphviz writes it.
std::optional<std::string> composed(const Solution& s, std::string_view diagram) {
  constexpr double kMargin = 16, kTitleHeight = 30, kGap = 24, kLineHeight = 16;
  double gw = 0, gh = 0;
  const std::optional<Placed> graph_svg = placed(diagram, kMargin, kMargin + kTitleHeight, gw, gh);
  if (!graph_svg)
    return std::nullopt;
  Box chart;
  const std::string chart_svg = profile(s, kMargin + gw + kGap, kMargin + kTitleHeight, chart);
  const std::vector<std::string> lines = caption(s);
  const double body_h = std::max(gh, chart.height);
  double width = kMargin + gw + kGap + chart.width + kMargin;
  // About 6.5 points a character at 12 points Helvetica.
  for (const std::string& line : lines)
    width = std::max(width, 2 * kMargin + 6.5 * static_cast<double>(line.size()));
  const double caption_top = kMargin + kTitleHeight + body_h + kLineHeight;
  const double height = caption_top + kLineHeight * static_cast<double>(lines.size()) + kMargin;

  SvgLines svg;
  svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  svg.add("<svg" +
          attributes({{"xmlns", "http://www.w3.org/2000/svg"},
                      {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
                      {"width", pt(width) + "pt"},
                      {"height", pt(height) + "pt"},
                      {"viewBox", "0 0 " + pt(width) + " " + pt(height)},
                      {"class", "loadflow-picture"}}) +
          ">");
  svg.add(kDarkStyle);
  svg.add("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}, {"class", "paper"}});
  const Report& r = s.report;
  svg.add("text",
          {{"x", pt(kMargin)},
           {"y", pt(kMargin + 16)},
           {"font-family", kFont},
           {"font-size", "16"},
           {"font-weight", "bold"}},
          "Load flow: " + plural(r.buses.size(), " bus, ", " buses, ") +
              plural(r.lines.size(), " line", " lines"));
  SvgLines tail;
  double y = caption_top;
  for (const std::string& line : lines) {
    tail.add("text",
             {{"x", pt(kMargin)}, {"y", pt(y + 12)}, {"font-family", kFont}, {"font-size", "12"}},
             escape(line));
    y += kLineHeight;
  }
  tail.add("</svg>");
  // Made at its size: the diagram is most of it, and may be most of the memory too.
  const bool line_end = !graph_svg->rest.empty() && graph_svg->rest.back() == '\n';
  std::string out;
  out.reserve(svg.text().size() + graph_svg->opening.size() + graph_svg->rest.size() + 1 +
              chart_svg.size() + tail.text().size());
  out.append(svg.text()).append(graph_svg->opening).append(graph_svg->rest);
  if (!line_end)
    out += '\n';
  out.append(chart_svg).append(tail.text());
  return out;
}

}  // namespace

Result<std::string, Failure> write_svg(const Solution& s) {
  const Result<std::string, Failure> diagram = lay_out(picture_graph(s));
  if (!diagram.ok())
    return diagram.fault();
  const std::size_t root = diagram.value().find("<svg");
  std::optional<std::string> svg =
      root == std::string::npos ? std::nullopt
                                : composed(s, std::string_view(diagram.value()).substr(root));
  if (!svg)
    return Failure{
        {0, "cannot lay out the picture: Graphviz wrote an SVG document of an unknown form"}};
  return std::move(*svg);
}

Result<std::string, Failure> compose_svg(const Solution& s, std::string_view diagram) {
  const Result<std::string_view, Failure> root = diagram_root(diagram);
  if (!root.ok())
    return root.fault();
  std::optional<std::string> svg = composed(s, root.value());
  if (!svg)
    return Failure{{0,
                    "not an SVG document as Graphviz writes it (it opens <svg width=\"Wpt\" "
                    "height=\"Hpt\")"}};
  return std::move(*svg);
}

}  // namespace lf::exporter

// The picture: the network handed to Graphviz as a graph and laid out by dot, its SVG placed
// beside a voltage profile drawn here, under a title and above a caption, in one document.

#include "export/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/fixed_text.h"
#include "export/graphviz.h"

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

// Owns the Graphviz context and graph for one layout.
class Layout {
 public:
  explicit Layout(const Graphviz& gv) : gv_(gv), gvc_(gv.gvContext()) {}
  ~Layout() {
    if (graph_) {
      if (laid_out_)
        gv_.gvFreeLayout(gvc_, graph_);
      gv_.agclose(graph_);
    }
    gv_.gvFreeContext(gvc_);
  }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  Agraph_t* graph() {
    if (!graph_)
      graph_ = gv_.agopen(const_cast<char*>("network"), gv_.directed, nullptr);
    return graph_;
  }
  Agnode_t* node(const std::string& name) {
    return gv_.agnode(graph(), const_cast<char*>(name.c_str()), 1);
  }
  Agedge_t* edge(Agnode_t* tail, Agnode_t* head, const std::string& name) {
    return gv_.agedge(graph(), tail, head, const_cast<char*>(name.c_str()), 1);
  }
  void set(void* object, const char* name, const std::string& value) {
    gv_.agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
                  const_cast<char*>(""));
  }

  // The laid-out graph as SVG, or nothing.
  std::optional<std::string> render(const char* engine) {
    if (gv_.gvLayout(gvc_, graph_, engine) != 0)
      return std::nullopt;
    laid_out_ = true;
    char* data = nullptr;
    unsigned int size = 0;
    if (gv_.gvRenderData(gvc_, graph_, "svg", &data, &size) != 0 || !data)
      return std::nullopt;
    std::string svg(data, size);
    gv_.gvFreeRenderData(data);
    return svg;
  }

 private:
  const Graphviz& gv_;
  GVC_t* gvc_;
  Agraph_t* graph_ = nullptr;
  bool laid_out_ = false;
};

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

// The SVG that Graphviz writes, without its prologue, placed at (x, y); its width and height
// in points. Nothing when it does not open with its size in points.
std::optional<std::string> placed(const std::string& svg, double x, double y, double& width,
                                  double& height) {
  const std::size_t start = svg.find("<svg");
  if (start == std::string::npos)
    return std::nullopt;
  std::string body = svg.substr(start);
  // It opens <svg width="206pt" height="404pt"
  std::size_t at = 0;
  for (const auto& [key, value] :
       {std::pair{"<svg width=\"", &width}, {"pt\" height=\"", &height}}) {
    const std::string_view k = key;
    if (body.compare(at, k.size(), k) != 0)
      return std::nullopt;
    at += k.size();
    const auto [end, ec] = std::from_chars(body.data() + at, body.data() + body.size(), *value);
    if (ec != std::errc())
      return std::nullopt;
    at = static_cast<std::size_t>(end - body.data());
  }
  if (body.compare(at, 3, "pt\"") != 0)
    return std::nullopt;
  body.replace(0, at + 3,
               "<svg x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" width=\"" +
                   fixed(width, 1) + "\" height=\"" + fixed(height, 1) + "\"");
  return body;
}

struct Box {
  double width = 0, height = 0;
};

// The voltage profile: |V| of every bus with the two limits, and the legend below it.
std::string profile(const Solution& s, double x0, double y0, Box& box) {
  const Report& r = s.report;
  const std::size_t n = r.buses.size();
  // Room for each bus's label under the plot (about 6 points a digit at 10 points), case
  // numbers of five digits among them.
  std::size_t widest = 0;
  for (const EchoBus& bus : r.buses)
    widest = std::max(widest, std::to_string(bus_name(s, bus.number)).size());
  const double step = std::max(26.0, 6.0 * static_cast<double>(widest) + 8);
  const double left = 46, plot_h = 220, top = 28;
  const double plot_w = std::max(150.0, step * static_cast<double>(n));
  double lo = 0.94, hi = 1.06;
  for (const Voltage& v : r.voltages) {
    if (v.vm && std::isfinite(*v.vm)) {
      lo = std::min(lo, std::floor((*v.vm - 0.005) * 100) / 100);
      hi = std::max(hi, std::ceil((*v.vm + 0.005) * 100) / 100);
    }
  }
  const auto y_of = [&](double v) { return top + plot_h * (hi - v) / (hi - lo); };
  const auto x_of = [&](std::size_t i) {
    return left + (static_cast<double>(i) + 0.5) * plot_w / static_cast<double>(n);
  };
  std::string out = "<g transform=\"translate(" + fixed(x0, 1) + "," + fixed(y0, 1) +
                    ")\" font-family=\"Helvetica,Arial,sans-serif\">\n";
  out += "<text x=\"" + fixed(left, 1) +
         "\" y=\"14\" font-size=\"13\" font-weight=\"bold\">"
         "Voltage profile, |V| in pu</text>\n";
  out += "<rect x=\"" + fixed(left, 1) + "\" y=\"" + fixed(top, 1) + "\" width=\"" +
         fixed(plot_w, 1) + "\" height=\"" + fixed(plot_h, 1) +
         "\" fill=\"#fafafa\" stroke=\"#888888\"/>\n";
  // Within the limits the band is shaded; ticks every 0.01 pu, labelled every 0.02 or 0.05.
  out += "<rect x=\"" + fixed(left, 1) + "\" y=\"" + fixed(y_of(kHigh), 1) + "\" width=\"" +
         fixed(plot_w, 1) + "\" height=\"" + fixed(y_of(kLow) - y_of(kHigh), 1) +
         "\" fill=\"#e5f5e0\"/>\n";
  const int ticks = static_cast<int>(std::lround((hi - lo) * 100));
  const int every = ticks > 24 ? 5 : 2;
  for (int t = 0; t <= ticks; ++t) {
    const int hundredths = static_cast<int>(std::lround(lo * 100)) + t;
    const double y = y_of(hundredths / 100.0);
    out += "<line x1=\"" + fixed(left - 4, 1) + "\" y1=\"" + fixed(y, 1) + "\" x2=\"" +
           fixed(left, 1) + "\" y2=\"" + fixed(y, 1) + "\" stroke=\"#888888\"/>\n";
    if (hundredths % every == 0)
      out += "<text x=\"" + fixed(left - 6, 1) + "\" y=\"" + fixed(y + 4, 1) +
             "\" font-size=\"10\" text-anchor=\"end\">" + fixed(hundredths / 100.0, 2) +
             "</text>\n";
  }
  for (const double limit : {kLow, kHigh}) {
    const double y = y_of(limit);
    out += "<line x1=\"" + fixed(left, 1) + "\" y1=\"" + fixed(y, 1) + "\" x2=\"" +
           fixed(left + plot_w, 1) + "\" y2=\"" + fixed(y, 1) +
           "\" stroke=\"#cb181d\" stroke-dasharray=\"5,3\"/>\n";
    out += "<text x=\"" + fixed(left + plot_w + 4, 1) + "\" y=\"" + fixed(y + 4, 1) +
           "\" font-size=\"10\" fill=\"#cb181d\">" + fixed(limit, 2) + "</text>\n";
  }
  // The profile is broken where a magnitude is missing rather than drawn across it.
  std::string path;
  bool gap = true;
  for (std::size_t i = 0; i < n; ++i) {
    const Value& vm = r.voltages[i].vm;
    const double x = x_of(i);
    out += "<text x=\"" + fixed(x, 1) + "\" y=\"" + fixed(top + plot_h + 14, 1) +
           "\" font-size=\"10\" text-anchor=\"middle\">" +
           std::to_string(bus_name(s, r.buses[i].number)) + "</text>\n";
    if (!vm || !std::isfinite(*vm)) {
      gap = true;
      continue;
    }
    const double y = y_of(*vm);
    path += (gap ? " M" : " L") + fixed(x, 1) + "," + fixed(y, 1);
    gap = false;
  }
  if (!path.empty())
    out += "<path d=\"" + path.substr(1) +
           "\" fill=\"none\" stroke=\"#555555\" stroke-width=\"1.2\"/>\n";
  for (std::size_t i = 0; i < n; ++i) {
    const Value& vm = r.voltages[i].vm;
    if (!vm || !std::isfinite(*vm))
      continue;
    out += "<circle cx=\"" + fixed(x_of(i), 1) + "\" cy=\"" + fixed(y_of(*vm), 1) +
           "\" r=\"4.5\" fill=\"" + hex(colour(vm)) + "\" stroke=\"#333333\"><title>bus " +
           std::to_string(bus_name(s, r.buses[i].number)) + ": " + fixed(*vm, kMagnitudeDecimals) +
           " pu</title></circle>\n";
  }
  out += "<text x=\"" + fixed(left + plot_w / 2, 1) + "\" y=\"" + fixed(top + plot_h + 30, 1) +
         "\" font-size=\"11\" text-anchor=\"middle\">bus</text>\n";

  // Legend: the colour scale and the three kinds of bus.
  double y = top + plot_h + 54;
  out += "<text x=\"" + fixed(left, 1) + "\" y=\"" + fixed(y, 1) +
         "\" font-size=\"11\" font-weight=\"bold\">Bus colour: |V| in pu</text>\n";
  y += 8;
  // Wide enough for its labels however narrow the plot.
  const double swatch = std::max(plot_w / 7, 34.0);
  const double shown[] = {0.90, 0.93, 0.96, 1.00, 1.04, 1.07, 1.10};
  for (int i = 0; i < 7; ++i) {
    const Rgb c = colour(shown[i]);
    out += "<rect x=\"" + fixed(left + i * swatch, 1) + "\" y=\"" + fixed(y, 1) + "\" width=\"" +
           fixed(swatch, 1) + "\" height=\"16\" fill=\"" + hex(c) + "\"/>\n";
    out += "<text x=\"" + fixed(left + (i + 0.5) * swatch, 1) + "\" y=\"" + fixed(y + 12, 1) +
           "\" font-size=\"9\" text-anchor=\"middle\" fill=\"" + (dark(c) ? "#ffffff" : "#000000") +
           "\">" + fixed(shown[i], 2) + "</text>\n";
  }
  y += 30;
  out += "<text x=\"" + fixed(left, 1) + "\" y=\"" + fixed(y, 1) + "\" font-size=\"10\">" +
         "blue below 0.95, green within, red above 1.05, grey unknown</text>\n";
  y += 22;
  out += "<rect x=\"" + fixed(left, 1) + "\" y=\"" + fixed(y - 11, 1) +
         "\" width=\"22\" height=\"14\" fill=\"none\" stroke=\"#000000\"/><rect x=\"" +
         fixed(left + 2.5, 1) + "\" y=\"" + fixed(y - 8.5, 1) +
         "\" width=\"17\" height=\"9\" fill=\"none\" stroke=\"#000000\"/>\n";
  out += "<text x=\"" + fixed(left + 30, 1) + "\" y=\"" + fixed(y, 1) +
         "\" font-size=\"10\">slack bus</text>\n";
  y += 20;
  out += "<rect x=\"" + fixed(left, 1) + "\" y=\"" + fixed(y - 11, 1) +
         "\" width=\"22\" height=\"14\" rx=\"5\" fill=\"none\" stroke=\"#000000\"/>\n";
  out += "<text x=\"" + fixed(left + 30, 1) + "\" y=\"" + fixed(y, 1) +
         "\" font-size=\"10\">regulated bus (P and |V| held)</text>\n";
  y += 20;
  out += "<ellipse cx=\"" + fixed(left + 11, 1) + "\" cy=\"" + fixed(y - 4, 1) +
         "\" rx=\"11\" ry=\"7\" fill=\"none\" stroke=\"#000000\"/>\n";
  out += "<text x=\"" + fixed(left + 30, 1) + "\" y=\"" + fixed(y, 1) +
         "\" font-size=\"10\">load bus</text>\n";
  out += "</g>\n";
  // The widest legend text is about 300 points.
  box = {std::max({left + plot_w + 40, left + 7 * swatch, left + 310}), y + 10};
  return out;
}

}  // namespace

PictureGraph picture_graph(const Solution& s) {
  const Report& r = s.report;
  const std::size_t n = r.buses.size();
  const std::vector<int> depth = depths(r);
  bool tree = r.lines.size() + 1 == n;
  for (const int d : depth)
    tree = tree && d >= 0;

  PictureGraph graph;
  graph.attributes = {{"rankdir", "TB"},
                      {"nodesep", "0.5"},
                      {"ranksep", tree ? "0.7" : "0.9"},
                      {"fontname", "Helvetica"},
                      {"bgcolor", "transparent"}};
  for (std::size_t i = 0; i < n; ++i) {
    const EchoBus& bus = r.buses[i];
    const Voltage& v = r.voltages[i];
    const std::string name = std::to_string(bus_name(s, bus.number));
    GraphObject& node = graph.nodes.emplace_back();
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
    if (kind == "slack") {
      node.attributes.insert(
          node.attributes.end(),
          {{"shape", "box"}, {"peripheries", "2"}, {"style", "filled"}, {"penwidth", "1.5"}});
    } else if (kind == "regulated") {
      node.attributes.insert(node.attributes.end(),
                             {{"shape", "box"}, {"style", "rounded,filled"}, {"penwidth", "1.5"}});
    } else {
      node.attributes.insert(node.attributes.end(), {{"shape", "ellipse"}, {"style", "filled"}});
    }
  }
  double max_p = 0;
  for (const Flow& f : r.flows) {
    for (const Value& p : {f.p_from, f.p_to}) {
      if (p && std::isfinite(*p))
        max_p = std::max(max_p, std::abs(*p));
    }
  }
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const EchoLine& l = r.lines[i];
    const Flow& f = r.flows[i];
    const std::size_t a = static_cast<std::size_t>(l.from - 1),
                      b = static_cast<std::size_t>(l.to - 1);
    // The edge runs away from the slack bus, so that dot ranks the buses by their distance
    // from it; the arrow shows where the active power goes.
    const bool outward = depth[a] <= depth[b];
    GraphObject& edge = graph.edges.emplace_back();
    edge.tail = outward ? a : b;
    edge.head = outward ? b : a;
    edge.name = "line" + std::to_string(i + 1);
    // The end where active power enters the line, and what enters there; told by the other end
    // when this one is missing.
    const bool from_sends = f.p_from ? !(*f.p_from < 0) : !(f.p_to && *f.p_to > 0);
    const Value& p = from_sends ? f.p_from : f.p_to;
    const Value& q = from_sends ? f.q_from : f.q_to;
    std::string label = " ";
    label.append(text_of(p, 2, " MW")).append(" \n ").append(text_of(q, 2, " Mvar")).append(" ");
    const double width =
        1.0 + (max_p > 0 && p && std::isfinite(*p) ? 5.0 * std::abs(*p) / max_p : 0.0);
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
  }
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

std::optional<std::string> write_svg(const Solution& s, std::string& error) {
  const Report& r = s.report;
  const std::size_t n = r.buses.size();
  const PictureGraph graph = picture_graph(s);

  bool missing = false;
  const Graphviz* gv = load_graphviz(error, missing);
  if (!gv)
    return std::nullopt;
  // The graph handed over as it was built, every attribute in its order.
  Layout layout(*gv);
  Agraph_t* g = layout.graph();
  for (const auto& [name, value] : graph.attributes)
    layout.set(g, name.c_str(), value);
  std::vector<Agnode_t*> nodes;
  for (const GraphObject& node : graph.nodes) {
    Agnode_t* made = layout.node(node.name);
    for (const auto& [name, value] : node.attributes)
      layout.set(made, name.c_str(), value);
    nodes.push_back(made);
  }
  for (const GraphObject& edge : graph.edges) {
    Agedge_t* made = layout.edge(nodes[edge.tail], nodes[edge.head], edge.name);
    for (const auto& [name, value] : edge.attributes)
      layout.set(made, name.c_str(), value);
  }
  const std::optional<std::string> diagram = layout.render("dot");
  if (!diagram) {
    error = "Graphviz could not lay out or render the network";
    return std::nullopt;
  }

  const double margin = 16, title_h = 30;
  double gw = 0, gh = 0;
  const std::optional<std::string> graph_svg = placed(*diagram, margin, margin + title_h, gw, gh);
  if (!graph_svg) {
    error = "Graphviz wrote an SVG document of an unknown form";
    return std::nullopt;
  }
  Box chart;
  const std::string chart_svg = profile(s, margin + gw + 24, margin + title_h, chart);
  double width = margin + gw + 24 + chart.width + margin;
  const double body_h = std::max(gh, chart.height);
  std::vector<std::string> caption;
  std::string run = !r.sweeps        ? std::string("Solved in more than 9999 sweeps")
                    : *r.sweeps == 0 ? std::string("No sweep made: the initial voltages")
                    : *r.sweeps == 1 ? std::string("Solved in 1 sweep")
                                     : "Solved in " + std::to_string(*r.sweeps) + " sweeps";
  run += "; losses " + text_of(r.loss_p, kLossDecimals, " MW") + ", " +
         text_of(r.loss_q, kLossDecimals, " Mvar");
  if (s.base_mva)
    run += "; base " + fixed(*s.base_mva, *s.base_mva == std::floor(*s.base_mva) ? 0 : 2) + " MVA";
  caption.push_back(run);
  caption.push_back("Arrows point where active power flows; width grows with |P|.");
  caption.push_back("Each line is labelled with the P and Q entering it at its sending end.");
  // About 6.5 points a character at 12 points Helvetica.
  for (const std::string& line : caption)
    width = std::max(width, 2 * margin + 6.5 * static_cast<double>(line.size()));
  const double height =
      margin + title_h + body_h + 16 + 16.0 * static_cast<double>(caption.size()) + margin;

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"" +
      fixed(width, 1) + "pt\" height=\"" + fixed(height, 1) + "pt\" viewBox=\"0 0 " +
      fixed(width, 1) + " " + fixed(height, 1) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<text x=\"" + fixed(margin, 1) + "\" y=\"" + fixed(margin + 16, 1) +
         "\" font-family=\"Helvetica,Arial,sans-serif\" font-size=\"16\" font-weight=\"bold\">"
         "Load flow: " +
         std::to_string(n) + (n == 1 ? " bus, " : " buses, ") + std::to_string(r.lines.size()) +
         (r.lines.size() == 1 ? " line" : " lines") + "</text>\n";
  out += *graph_svg;
  if (out.back() != '\n')
    out += '\n';
  out += chart_svg;
  double y = margin + title_h + body_h + 16;
  for (const std::string& line : caption) {
    out += "<text x=\"" + fixed(margin, 1) + "\" y=\"" + fixed(y + 12, 1) +
           "\" font-family=\"Helvetica,Arial,sans-serif\" font-size=\"12\">" + escape(line) +
           "</text>\n";
    y += 16;
  }
  out += "</svg>\n";
  return out;
}

}  // namespace lf::exporter

// The picture: the network handed to Graphviz as a graph and laid out by dot, its SVG placed
// beside the voltage profile, under a title and above a caption, in one document.

#include "export/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/diagram_input.h"
#include "export/fixed_text.h"
#include "export/layout.h"
#include "export/picture_graph.h"
#include "export/profile_chart.h"
#include "export/svg_markup.h"
#include "network/decimal_double.h"

namespace lf::exporter {

namespace {

// Graphviz's root element placed at (x, y): its opening written anew, then the rest of it as
// it stands (a view: a diagram of 250 MB is not copied until the picture is made), and its
// width and height in points.
struct Placed {
  std::string opening;
  std::string_view rest;
  double width = 0, height = 0;
};

// The root element of the SVG that Graphviz writes, placed at (x, y). Nothing when it does not
// open with its size in points.
std::optional<Placed> placed(std::string_view body, double x, double y) {
  double width = 0, height = 0;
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
      body.substr(at + 3), width, height};
}

// The lines under the picture: the run and its losses, then how to read the diagram.
std::vector<std::string> caption(const Solution& s) {
  const Report& r = s.report;
  std::string run = !r.sweeps        ? std::string("Solved in more than 9999 sweeps")
                    : *r.sweeps == 0 ? std::string("No sweep made: the initial voltages")
                    : *r.sweeps == 1 ? std::string("Solved in 1 sweep")
                                     : "Solved in " + std::to_string(*r.sweeps) + " sweeps";
  run += "; losses " + value_text(r.loss_p, kLossDecimals, " MW") + ", " +
         value_text(r.loss_q, kLossDecimals, " Mvar");
  if (s.base_mva)
    run += "; base " + fixed(*s.base_mva, *s.base_mva == std::floor(*s.base_mva) ? 0 : 2) + " MVA";
  return {run, "Arrows point where active power flows; width grows with |P|.",
          "Each line is labelled with the P and Q entering it at its sending end."};
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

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

// Every part of the document `kMargin` from its edges, the title `kTitleHeight` high, the
// diagram and the profile `kGap` apart, the caption's lines `kLineHeight` apart.
constexpr double kMargin = 16, kTitleHeight = 30, kGap = 24, kLineHeight = 16;

// The document up to its parts: the XML declaration, the root element `width` by `height`
// points, the style for a dark screen, the paper and the title.
std::string opening(const Report& r, double width, double height) {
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
  svg.add("text",
          {{"x", pt(kMargin)},
           {"y", pt(kMargin + 16)},
           {"font-family", kFont},
           {"font-size", "16"},
           {"font-weight", "bold"}},
          "Load flow: " + plural(r.buses.size(), " bus, ", " buses, ") +
              plural(r.lines.size(), " line", " lines"));
  return svg.text();
}

// The caption's lines from `top` down, and the document's end.
std::string closing(const std::vector<std::string>& lines, double top) {
  SvgLines svg;
  double y = top;
  for (const std::string& line : lines) {
    svg.add("text",
            {{"x", pt(kMargin)}, {"y", pt(y + 12)}, {"font-family", kFont}, {"font-size", "12"}},
            escape(line));
    y += kLineHeight;
  }
  svg.add("</svg>");
  return svg.text();
}

// The document: a title over the diagram and the profile side by side, the caption below.
// Nothing when the diagram's root element (`diagram`) does not open as Graphviz writes it.
std::optional<std::string> composed(const Solution& s, std::string_view diagram) {
  const std::optional<Placed> graph_svg = placed(diagram, kMargin, kMargin + kTitleHeight);
  if (!graph_svg)
    return std::nullopt;
  const double gw = graph_svg->width;
  const ProfileChart chart = profile_chart(s, kMargin + gw + kGap, kMargin + kTitleHeight);
  const std::vector<std::string> lines = caption(s);
  const double body_h = std::max(graph_svg->height, chart.height);
  double width = kMargin + gw + kGap + chart.width + kMargin;
  // About 6.5 points a character at 12 points Helvetica.
  for (const std::string& line : lines)
    width = std::max(width, 2 * kMargin + 6.5 * static_cast<double>(line.size()));
  const double caption_top = kMargin + kTitleHeight + body_h + kLineHeight;
  const double height = caption_top + kLineHeight * static_cast<double>(lines.size()) + kMargin;

  const std::string head = opening(s.report, width, height);
  const std::string tail = closing(lines, caption_top);
  // Made at its size: the diagram is most of it, and may be most of the memory too.
  const bool line_end = !graph_svg->rest.empty() && graph_svg->rest.back() == '\n';
  std::string out;
  out.reserve(head.size() + graph_svg->opening.size() + graph_svg->rest.size() + 1 +
              chart.svg.size() + tail.size());
  out.append(head).append(graph_svg->opening).append(graph_svg->rest);
  if (!line_end)
    out += '\n';
  out.append(chart.svg).append(tail);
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

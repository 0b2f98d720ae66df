// Prints the launcher as the page's HTML, from the launcher's own texts, for the site's
// index.html (web/make_site.cmake runs it with node at build time). The page paints it at
// once, before the program has loaded: the list without a choice and PLAY disabled. When
// the program starts, its FormCreate decides what is chosen and whether PLAY is enabled.
#include <cstdio>
#include <string>
#include <string_view>

#include "launcher/application.h"
#include "launcher/texts.h"

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The picture for every screen: the browser takes the one of its device pixel ratio.
std::string srcset(std::string_view name) {
    std::string out;
    for (int scale = 1; scale <= 4; ++scale) {
        if (scale > 1) out += ", ";
        out += "pictures/" + std::string(name) +
               (scale == 1 ? std::string() : "@" + std::to_string(scale) + "x") + ".jpg " +
               std::to_string(scale) + "x";
    }
    return out;
}

}  // namespace

int main() {
    using namespace bw;
    std::string options;
    for (const char* entry : kSoundEntries) options += "<option>" + escaped(entry) + "</option>";
    std::printf(
        R"(<section id="launcher" class="window" aria-labelledby="launcher-caption">
  <div class="caption" id="launcher-caption">%s</div>
  <div class="client launcher">
    <img id="Im_Piccina" alt="" width="200" height="133" src="pictures/Im_Piccina.jpg" srcset="%s">
    <div id="La_Title" class="label bold centred">%s</div>
    <div id="La_Version" class="label bold centred">%s</div>
    <div id="La_Released" class="label small centred">%s</div>
    <a id="La_Http" class="label link centred" href="%s" target="_blank" rel="noopener">%s</a>
    <a id="La_Email" class="label link centred" href="%s">%s</a>
    <label id="La_Sound" class="label small" for="CB_Sound">%s</label>
    <select id="CB_Sound" tabindex="-1">%s</select>
    <script>document.getElementById('CB_Sound').selectedIndex = -1;</script>
    <button id="Puls_Play" type="button" tabindex="-1" disabled>%s</button>
  </div>
</section>
)",
        escaped(kLauncherCaption).c_str(), srcset("Im_Piccina").c_str(),
        escaped(kLauncherTitle).c_str(), escaped(kVersionLabel).c_str(),
        escaped(kReleasedLine).c_str(), escaped(kWebSite).c_str(), escaped(kWebSiteCaption).c_str(),
        escaped(kMailLink).c_str(), escaped(kMailLink).c_str(), escaped(kSoundLabel).c_str(),
        options.c_str(), escaped(kPlayCaption).c_str());
    return 0;
}

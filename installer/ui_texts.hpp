// The texts that install the strategy into the host's page and script, and
// the anchors: text of the host's lines that they go after.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace installer::ui_texts {

struct Line {
    int indent;             // spaces in front
    std::string_view text;  // the rest of the line, without its line feed
};

inline std::string indented(const Line& line) { return std::string(line.indent, ' ').append(line.text); }

// An inserted text: a line feed, then every line followed by its own line
// feed. The leading line feed stands in for the anchor line's own break
// when that is dropped, and lets the text follow a line that has none.
inline std::string compose(std::span<const Line> lines)
{
    std::string text = "\n";
    for (const Line& line : lines) text.append(indented(line)).append("\n");
    return text;
}

// ---- code1: the strategy's entry in the host page's strategy list -------------
inline constexpr Line strategy_entry[] = {
    {44, R"(<option value="Tarvel">Tarvel</option>)"},
};

// ---- code2: the option form. The pause row opened by its tenth line is left
// open: the closing tag of the line copied after the form closes it. ----------
inline constexpr Line option_form[] = {
    {36, R"(<div id="Tarvel_container" class="hidden">)"},
    {40, R"(<select id="options_Tarvel" name="options_Tarvel" >)"},
    {44, R"(<option value="" disabled selected>Select an option:</option>)"},
    {44, R"(<option value="FTW">Follow The Winners</option>)"},
    {44, R"(<option value="FTTL">Follow The Two Losers </option>)"},
    {44, R"(<option value="SDFTD">2nd Dozen + F.T.W (1 or 3) </option>)"},
    {44, R"(<option value="SDFLD">2nd Dozen + F.T.L (1 or 3) </option>)"},
    {40, R"(</select>)"},
    {36, R"(</div>)"},
    {36, R"(<div id="pause_options_Tarvel" class="input-row hidden">)"},
    {40, R"(<div id="pause_container_Tarvel">)"},
    {44, R"(<input type="number" id="pause_input_Tarvel" name="pause_Tarvel" placeholder="Pause after N units profit" min="0">)"},
    {40, R"(</div>)"},
    {40, R"(<div id="mins_container_Tarvel">)"},
    {44, R"(<input type="number" id="mins_input_Tarvel" name="mins_Tarvel" placeholder="Pause duration in minutes" min="0">)"},
    {40, "</div>    "},  // four blanks after the tag
};

// ---- code3: the start-up call of the toggle function ---------------------------
inline constexpr Line startup_call[] = {
    {0, "toggleTarvelOptions();"},
};

// ---- code4: the toggle function. Its else-branch, listener call and function
// body are left open: the three lines copied after it close them. -------------
inline constexpr Line toggle_function[] = {
    {0, "function toggleTarvelOptions() {"},
    {4, "const strategyDropdown = document.getElementById('option_menu_strategy');"},
    {4, "const TarvelContainer = document.getElementById('Tarvel_container');"},
    {4, "const TarvelOptions = document.getElementById('options_Tarvel');"},
    {0, ""},
    {4, "strategyDropdown.addEventListener('change', function() {"},
    {8, "if (this.value === 'Tarvel') {"},
    {12, "TarvelContainer.classList.remove('hidden');"},
    {12, "TarvelOptions.setAttribute('required', 'required');"},
    {8, "} else {"},
    {12, "TarvelContainer.classList.add('hidden');"},
    {12, "TarvelOptions.removeAttribute('required');    "},  // four blanks after the statement
};

// ---- anchors --------------------------------------------------------------------

// Another strategy's entry in the strategy list, with its trailing blank.
inline constexpr std::string_view strategy_entry_anchor = R"(<option value="Zephrine">Zephrine</option> )";

// The input field of another strategy's form; the line after it closes that form.
inline constexpr Line option_form_anchor = {
    40, R"(<input type="number" id="vostrand_center_input" name="vostrand_center" placeholder="Your lucky number" min="1" max="36">)"};

// Another strategy's start-up call in the host's script.
inline constexpr std::string_view startup_call_anchor = "toggleQuenlowOptions();";

// The last statement of that strategy's toggle function, before the three
// lines that close its else-branch, listener call and function.
inline constexpr std::string_view toggle_function_anchor = R"(quilletInput.value = "";)";

}  // namespace installer::ui_texts

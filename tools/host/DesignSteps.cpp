/*
 * Answers questions about the design script's steps from one constant table: whether a word names
 * a step, what effect the step has, what the whole help text is and which name a mistyped word may
 * have meant. A second, smaller table tells which field a dialog control's text is stored in. The
 * lookups are linear scans that stop at the first match, while the help and the suggestion walk
 * the rows in order, so row order shows in both. No function here keeps state between calls, so
 * they need no order among themselves. Nothing here runs a step: a new row only makes a name
 * known, classified and listed.
 */
#include "tools/host/DesignSteps.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace host {

namespace {

// These texts are the headings of the help, and they also mark where a group begins.
// DesignStepsHelp prints a heading whenever a row's group text differs from that of the row
// before, so the rows of one group must stand together in the table. A row put among another
// group's rows would print its own heading there and then the other group's heading a second time.
constexpr const char* kProject = "Designs and the project";
constexpr const char* kBlocks = "Data blocks";
constexpr const char* kTree = "The project tree";
constexpr const char* kSetups = "Analysis setups";
constexpr const char* kOptions = "Simulator options, alter blocks and references";
constexpr const char* kPorts = "Ports";
constexpr const char* kSources = "Sources";
constexpr const char* kSchematic = "Schematic, components and N-port models";
constexpr const char* kSubstrates = "Substrates and materials";
constexpr const char* kReports = "Reports";
// A heading's place in the help follows its rows in the table, not the order of these constants. A
// constant that no row uses prints nothing.
constexpr const char* kAutomation = "Automation";

using enum StepEffect;

// D is a design's name; UISCRIPT plays one dialog ("page 2; text 2065=300; click 1"), later
// UI scripts the dialogs it opens ("dialog 502: text 2068=4; click 1").
const std::vector<DesignStepHelp> kTable = {
    {kProject, "new-design", "D", "a new circuit design"},
    {kProject, "save", "[PATH]", "save the project (to PATH when given)", kLooks},
    {kProject, "rename-design", "D NEW", "rename the design (checked by D; a refused name fails the step with the reason)"},
    {kProject, "sub-design", "D PARENT", "place D's instance under PARENT's"},
    {kProject, "copy-instance", "D", "a new design copied from D's instance"},
    {kProject, "refused", "STEP...",
     "the step must be refused: it fails as it would alone, its error is printed and the script goes on; a step "
     "that is taken fails this one", kLooks},
    {kProject, "undo", "D", "undo D's last command", kMayChange},
    {kProject, "redo", "D", "redo D's last undone command", kMayChange},
    {kProject, "script", "D", "the script commands D recorded", kLooks},
    {kProject, "design-menu", "D", "the design menu of D's instance", kLooks},
    {kProject, "design-command", "D ID [UISCRIPT...]",
     "a command of D's menu (e.g. 55542 co-simulation options, 55512 DC bias display)", kMayChange},
    {kProject, "apply-variation", "D VAR=VALUE...",
     "apply a design variation to D's instance, as an optimiser does; prints the key, the answer and each "
     "setup's current variation (the variables keep the values applied)", kMayChange},
    {kProject, "editor", "D schematic|layout", "the design menu's editor command on D's instance; prints the editor opened", kLooks},
    {kProject, "editor-view", "D",
     "the schematic editor's view of D's instance: how often it was drawn and the design variables it shows", kLooks},
    {kProject, "library-folders", "PERSONAL USER SYSTEM",
     "the library folders (before the steps that use them); prints the folder macros a file name may begin with",
     kSetsUpHost},
    {kProject, "install-server", "PROGID", "install another product's automation server", kSetsUpHost},

    {kBlocks, "list", "D", "the design's data blocks", kLooks},
    {kBlocks, "add-temperature", "D NAME VALUE", "a temperature block (a bare number is kelvin; 25cel for degrees Celsius)",
     kChanges, "VALUE=.temp"},
    {kBlocks, "edit-temperature", "D NAME NEWNAME VALUE",
     "edit a temperature block (a bare number is kelvin); the words left out keep what the block holds",
     kChanges, "NEWNAME=@name VALUE=.temp"},
    {kBlocks, "add-include", "D NAME PATH", "an include-netlist block"},
    {kBlocks, "add-modulation", "D NAME TYPE FILTER [VALUE...]", "a modulation block", kChanges, "TYPE=<NAME>"},
    {kBlocks, "edit-modulation", "D NAME NEWNAME TYPE FILTER [VALUE...]",
     "edit a modulation block; the words left out keep what the block holds (without VALUEs, the values)",
     kChanges, "NEWNAME=@name TYPE=<NEWNAME>"},
    {kBlocks, "add-noise", "D NAME [ROW...]", "a noise-source block"},
    {kBlocks, "edit-noise", "D NAME NEWNAME [ROW...]",
     "edit a noise-source block; the words left out keep what the block holds (without ROWs, the rows)",
     kChanges, "NEWNAME=@name"},
    {kBlocks, "add-nport-data", "D NAME FILE PORTS", "a free N-port data block of a file", kChanges,
     "FILE=file PORTS=<NAME>"},
    {kBlocks, "edit-nport-data", "D BLOCK NAME FILE PORTS",
     "edit an N-port data block; the words left out keep what the block holds",
     kChanges, "NAME=@name FILE=file PORTS=<NAME>"},
    {kBlocks, "rename", "D OLD NEW", "rename a data block", kChanges, "NEW=@name"},
    {kBlocks, "remove", "D NAME", "remove a data block"},
    {kBlocks, "block-item-edit", "D NAME UISCRIPT...", "a data block's dialog, from the Data folder", kMayChange},

    {kTree, "tree", "D", "the project tree of D's instance", kLooks},
    {kTree, "tree-rename", "D NAME NEW", "rename a tree item", kChanges, "NEW=@name"},
    {kTree, "tree-delete", "D NAME", "delete a tree item"},
    {kTree, "tree-cut", "D NAME", "cut a tree item"},
    {kTree, "tree-copy", "D NAME", "copy a tree item", kLooks},
    {kTree, "tree-paste", "D", "paste what was cut or copied"},
    {kTree, "check-name", "D NAME", "whether a name is free for a new item", kLooks},
    {kTree, "folder-menus", "D", "the right-click menu of each folder", kLooks},
    {kTree, "analysis-folder", "D", "the Analysis folder and its setups", kLooks},

    {kSetups, "setup-wizard", "D UISCRIPT...", "a new analysis setup through the wizard", kMayChange},
    {kSetups, "setup-wizard-edit", "D NAME UISCRIPT...", "edit a setup through the wizard", kMayChange},
    {kSetups, "add-hb1tone", "D NAME MAXK TONE [METHOD [REFINE]]", "a one-tone harmonic-balance setup",
     kChanges, "MAXK=MAXK TONE=TONES METHOD=METHOD REFINE=AUTO_REFINE_SOLUTION"},
    {kSetups, "edit-hb1tone", "D NAME NEWNAME MAXK TONE [METHOD [REFINE]]",
     "edit it; the words left out keep what the setup holds (method, refinement, sweeps)",
     kChanges, "NEWNAME=@name MAXK=MAXK TONE=TONES METHOD=METHOD REFINE=AUTO_REFINE_SOLUTION"},
    {kSetups, "add-hbntone", "D NAME TONES MAXKS [METHOD [REFINE [TRIMTOL]]] [VAR=DATA...]",
     "an N-tone harmonic-balance setup (comma lists)", kChanges, "TONES=TONES MAXKS=MAXK"},
    {kSetups, "edit-hbntone", "D NAME NEWNAME TONES MAXKS [METHOD [REFINE [TRIMTOL]]] [VAR=DATA...]",
     "edit it; the words left out keep what the setup holds (method, refinement, trim tolerance; without "
     "VAR=DATA, the sweeps)", kChanges, "NEWNAME=@name TONES=TONES MAXKS=MAXK"},
    {kSetups, "add-envelope", "D NAME TONES MAXKS [STOP [STEP [MODBW [ENVMETHOD]]]] [VAR=DATA...]", "an envelope setup",
     kChanges, "TONES=TONES MAXKS=MAXK STOP=STOP STEP=STEP MODBW=MODULATIONBW ENVMETHOD=ENVMETHOD"},
    {kSetups, "edit-envelope", "D NAME NEWNAME TONES MAXKS [STOP [STEP [MODBW [ENVMETHOD]]]] [VAR=DATA...]",
     "edit it; the words left out keep what the setup holds (stop, step, bandwidth, methods; without VAR=DATA, the "
     "sweeps)",
     kChanges, "NEWNAME=@name TONES=TONES MAXKS=MAXK STOP=STOP STEP=STEP MODBW=MODULATIONBW ENVMETHOD=ENVMETHOD"},
    {kSetups, "add-tvnoise", "D NAME TONES MAXKS [SSANALYSIS [METHOD]] [VAR=DATA...]", "a time-varying noise setup",
     kChanges, "TONES=SS_TONES MAXKS=SS_MAXK SSANALYSIS=SS_ANALYSIS METHOD=METHOD"},
    {kSetups, "edit-tvnoise", "D NAME NEWNAME TONES MAXKS [SSANALYSIS [METHOD]] [VAR=DATA...]",
     "edit it; the words left out keep what the setup holds (analysis, method, probes, the tones' reference "
     "sidebands; without VAR=DATA, the sweeps)",
     kChanges, "NEWNAME=@name TONES=SS_TONES MAXKS=SS_MAXK SSANALYSIS=SS_ANALYSIS METHOD=METHOD"},
    {kSetups, "add-pxf", "D NAME TONES MAXKS [SSANALYSIS [MAXSIDEBANDS [RELHARMS]]] [VAR=DATA...]",
     "a periodic transfer-function setup",
     kChanges, "TONES=SS_TONES MAXKS=SS_MAXK SSANALYSIS=SS_ANALYSIS MAXSIDEBANDS=MAXSIDEBAND RELHARMS=RELHARMNUM"},
    {kSetups, "edit-pxf", "D NAME NEWNAME TONES MAXKS [SSANALYSIS [MAXSIDEBANDS [RELHARMS]]] [VAR=DATA...]",
     "edit it; the words left out keep what the setup holds (analysis, sidebands, relative harmonics; without "
     "VAR=DATA, the sweeps); MAXSIDEBANDS given are the sidebands the statement takes",
     kChanges, "NEWNAME=@name TONES=SS_TONES MAXKS=SS_MAXK SSANALYSIS=SS_ANALYSIS MAXSIDEBANDS=MAXSIDEBAND "
     "RELHARMS=RELHARMNUM"},
    {kSetups, "add-dc", "D NAME [VAR=DATA...]", "a DC setup"},
    {kSetups, "edit-dc", "D NAME NEWNAME [VAR=DATA...]",
     "edit it; the words left out keep what the setup holds (without VAR=DATA, the sweeps)", kChanges, "NEWNAME=@name"},
    {kSetups, "add-transient", "D NAME [STEP STOP...]", "a transient setup"},
    {kSetups, "edit-transient", "D NAME NEWNAME [STEP STOP...]",
     "edit it; the words left out keep what the setup holds (without STEP STOP, the pairs; the sweeps)",
     kChanges, "NEWNAME=@name"},
    {kSetups, "add-lna", "D NAME LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]", "a linear network setup",
     kChanges, "LNA|LNAG|LNAN|LNAGN=FLAG"},
    {kSetups, "edit-lna", "D NAME NEWNAME LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]",
     "edit it; the words left out keep what the setup holds (perturbation, probe; without VAR=DATA, the sweeps)",
     kChanges, "NEWNAME=@name LNA|LNAG|LNAN|LNAGN=FLAG"},
    {kSetups, "add-osc", "D NAME MAXK TONE [noise=HARMONIC|off] [options=BLOCK] [VAR=DATA...]",
     "a one-tone oscillator setup", kChanges, "MAXK=MAXK TONE=TONES"},
    {kSetups, "edit-osc", "D NAME NEWNAME ... (as add-osc)",
     "edit it; the words left out keep what the setup holds (noise, options; without VAR=DATA, the sweeps); "
     "noise=off takes the noise off", kChanges, "NEWNAME=@name"},
    {kSetups, "add-osc-ntone",
     "D NAME OSCTONES OSCMAXKS [DRIVENTONES DRIVENMAXKS] [noise=HARMONIC|off] [options=BLOCK] [VAR=DATA...]",
     "an N-tone oscillator setup (comma lists)",
     kChanges, "OSCTONES=TONES OSCMAXKS=MAXK DRIVENTONES=TONES DRIVENMAXKS=MAXK"},
    {kSetups, "edit-osc-ntone", "D NAME NEWNAME ... (as add-osc-ntone)",
     "edit it: the tone sets given replace those held; the words left out keep what the setup holds (without "
     "DRIVENTONES, the driven tones; noise, options; without VAR=DATA, the sweeps)", kChanges, "NEWNAME=@name"},
    {kSetups, "add-osc-search", "D NAME START STOP STEPS [TONES MAXKS] [report|report=off] [options=BLOCK] [VAR=DATA...]",
     "a resonant-frequency search; START and STOP are numbers (a unit allowed): a name or an expression over "
     "names is refused, never stored",
     kChanges, "START=osc.initial_guess.freq_sweep.start STOP=osc.initial_guess.freq_sweep.stop "
     "STEPS=osc.initial_guess.freq_sweep.num_steps TONES=TONES MAXKS=MAXK"},
    {kSetups, "edit-osc-search", "D NAME NEWNAME ... (as add-osc-search)",
     "edit it: the tones given replace those held; the words left out keep what the setup holds (tones, report, "
     "options; without VAR=DATA, the sweeps)", kChanges, "NEWNAME=@name"},
    {kSetups, "resonant-search", "D UISCRIPT...",
     "a resonant-frequency search through the wizard, run from its page ('dialog 342: ...' plays the plot)", kMayChange},
    {kSetups, "resonant-search-edit", "D NAME UISCRIPT...", "edit it through the wizard", kMayChange},
    {kSetups, "setup-list", "D", "the design's setups, option blocks and alter blocks", kLooks},
    {kSetups, "setup-rename", "D OLD NEW", "rename a setup or block", kChanges, "NEW=@name"},
    {kSetups, "setup-remove", "D NAME", "remove a setup or block"},
    {kSetups, "setup-netlist", "D NAME", "the netlist of that setup", kLooks},
    {kSetups, "setup-sweeps", "D NAME", "its sweeps and their netlist lines", kLooks},
    {kSetups, "setup-outputs", "D NAME", "its output and noise-output quantities", kLooks},
    {kSetups, "catalog", "D SETUP", "the setup's output quantities by set: report name -> result name", kLooks},
    {kSetups, "quantities", "D SETUP", "the report types, domains, categories and quantities of its solution", kLooks},

    {kOptions, "add-options", "D NAME [OPTION=VALUE...]", "an options block"},
    {kOptions, "edit-options", "D NAME NEWNAME [OPTION=VALUE...]",
     "edit an options block: the overrides given are its whole set; the words left out keep what the block holds "
     "(without OPTION=VALUE, the overrides)", kChanges, "NEWNAME=@name"},
    {kOptions, "add-alter", "D NAME [ALTER=TEXT...]", "an alter block"},
    {kOptions, "edit-alter", "D NAME NEWNAME [ALTER=TEXT...]",
     "edit an alter block: the alterations given are its whole list; the words left out keep what the block holds "
     "(without ALTER=TEXT, the alterations)", kChanges, "NEWNAME=@name"},
    {kOptions, "options-text", "D NAME GROUP", "the \".OPTIONS\" line of an options block's group", kLooks},
    {kOptions, "alter-text", "D NAME", "the text of an alter block", kLooks},
    {kOptions, "dialog-add-options", "D BASENAME UISCRIPT...", "an options block through its dialog", kMayChange},
    {kOptions, "dialog-add-alter", "D BASENAME UISCRIPT...", "an alter block through its dialog", kMayChange},
    {kOptions, "dialog-edit", "D NAME UISCRIPT...", "edit a setup's block through its dialog", kMayChange},
    {kOptions, "dialog-options", "D NAME GROUP UISCRIPT...", "edit an options block, then its \".OPTIONS\" lines", kMayChange},
    {kOptions, "options", "D UISCRIPT", "the circuit options of D", kMayChange},
    {kOptions, "cosim-options", "D [OPTION=VALUE...]", "the whole set of co-simulation overrides"},
    {kOptions, "cosim-text", "D", "their \".OPTIONS\" line", kLooks},
    {kOptions, "add-library", "D NAME FILE LOCATION [SECTION]",
     "a library reference (LOCATION 0 path, 1 personal, 2 user, 3 system library, 4 project folder; "
     "a section makes a .lib line, none an .inc line)"},
    {kOptions, "edit-library", "D NAME NEWNAME FILE LOCATION [SECTION]",
     "edit a library reference; the words left out keep what the block holds (without SECTION, the section; '' "
     "gives none)", kChanges, "NEWNAME=@name"},

    {kPorts, "ports", "D", "the design's ports", kLooks},
    {kPorts, "place-port", "D NAME NET", "a port on a net"},
    {kPorts, "remove-port", "D NAME", "remove a port"},
    {kPorts, "port-impedance", "D NAME REAL IMAG", "a port's impedance", kChanges, "REAL=impedance IMAG=j"},
    {kPorts, "port-refnode", "D NAME NODE", "a port's reference node", kChanges, "NODE=reference"},
    {kPorts, "port-symbol", "D NAME 0|1", "a port's symbol"},
    {kPorts, "dialog-edit-port", "D NAME UISCRIPT", "a port's dialog", kMayChange},
    {kPorts, "port-source", "D PORT SOURCE", "add a source to a port"},
    {kPorts, "port-remove-source", "D PORT NUMBER", "remove a port's source"},
    {kPorts, "port-noise", "D PORT on [TEMPERATURE] | D PORT off", "a port's noise (a bare temperature is kelvin)"},
    {kPorts, "port-noise-table", "D PORT data F,D,... | D PORT file PATH | D PORT none", "a port's noise table"},
    {kPorts, "port-tuner", "D PORT TUNER IDEAL|IDEALA|DBSLUG [VALUE...]", "a port's load-pull tuner"},
    {kPorts, "port-template", "D PORT", "a port's netlist template", kLooks},
    {kPorts, "port-names", "D", "each port in number order with its reference impedance", kLooks},
    {kPorts, "port-references", "D KEY VARIABLE SWEEP [VARIABLE SWEEP...]",
     "each port's reference impedance per frequency", kLooks},
    {kPorts, "import-spice", "D NAME FILE", "a sub-circuit of a SPICE file as a new design", kMayChange},
    {kPorts, "spice-definitions", "D", "the definitions SPICE imports made", kLooks},
    {kPorts, "port-item-rename", "D NAME NEW", "rename a port through its tree item", kChanges, "NEW=@name"},
    {kPorts, "port-item-delete", "D NAME [yes|no]", "delete a port through its tree item", kMayChange},
    {kPorts, "port-item-edit", "D NAME UISCRIPT...", "a port's dialog through its tree item", kMayChange},
    {kPorts, "port-item-select", "D NAME", "select a port's tree item", kLooks},

    {kSources, "sources", "D", "the design's sources", kLooks},
    {kSources, "place-source", "D NAME MODEL NET NET",
     "a source component NAME of model MODEL (vdc, isin, vpulse, ...) between two nets; the source is named "
     "after the model (vdc1, vdc2, ...), the name the source steps take"},
    {kSources, "port-add-source", "D PORT MODEL [SOURCE]", "a new source of a port"},
    {kSources, "value-kinds", "D",
     "the fields whose values are of a known kind: source model parameters, port properties, options, setup fields; "
     "then the whole table, a 'field' line each (kind, range, empty, names; a list's count and places)",
     kLooks},
    {kSources, "source-set", "D SOURCE PROPERTY TEXT", "set a source's property (a model parameter takes a value of its unit kind)",
     kChanges, "TEXT=<PROPERTY>"},
    {kSources, "source-delete", "D SOURCE PROPERTY", "delete a source's property"},
    {kSources, "source-rename", "D SOURCE NEW", "rename a source", kChanges, "NEW=@name"},
    {kSources, "source-remove", "D SOURCE", "remove a source"},
    {kSources, "source-item-rename", "D NAME NEW", "rename a source through its tree item", kChanges, "NEW=@name"},
    {kSources, "source-item-delete", "D NAME", "delete a source through its tree item"},
    {kSources, "source-item-edit", "D NAME UISCRIPT...", "a source's dialog through its tree item", kMayChange},
    {kSources, "source-item-select", "D NAME", "select a source's tree item", kLooks},
    {kSources, "source-item-menu", "D NAME", "a source item's right-click menu", kLooks},
    {kSources, "replay", "D N", "the design's N-th recorded script command run again", kMayChange},

    {kSchematic, "schematic-place", "D ID DEFINITION [PIN=NET...]",
     "a component (tline, a port or source symbol), its pins named on nets (the others on none)"},
    {kSchematic, "schematic-delete", "D ID", "delete a component"},
    {kSchematic, "schematic-restore-port", "D ID PNUM",
     "restore a deleted port component, or a port whose component stayed, numbered PNUM (a whole number of 1 or more "
     "no other port holds); an ID no component has is placed as a new port component"},
    {kSchematic, "schematic-edit", "D ID PROPERTY TEXT", "a component's property through the property editor"},
    {kSchematic, "component-prop", "D COMPONENT NAME TEXT", "set a component's property"},
    {kSchematic, "line-props", "D", "what the block-naming properties show", kLooks},
    {kSchematic, "bind-prop", "D ID PROPERTY NAME", "bind a component's property to a block"},
    {kSchematic, "press-button", "D ID PROPERTY ['UISCRIPT'...]", "a property's button", kMayChange},
    {kSchematic, "paste", "D TO C...",
     "copies of D's components C in TO under free names, with their ports' sources and blocks"},
    {kSchematic, "paste-keep", "D TO C...", "the same, the copies keeping their names"},
    {kSchematic, "place-line", "D ID DEF", "a transmission line of definition DEF; prints the substrate it takes"},
    {kSchematic, "place-nport", "D INSTANCE DEFINITION PACKEDFILE PIN=NET...",
     "a linked field-solver N-port serving the packed data"},
    {kSchematic, "nport-component", "D INSTANCE DEFINITION FILE PIN=NET...",
     "a component holding the N-port data of a file; its pins are one for each port of the data and, last, "
     "one for the reference (a file whose data do not tell its ports takes the pins given)"},
    {kSchematic, "insert-nport", "D 34232|34235|55543 UISCRIPT", "a linked N-port model", kMayChange},
    {kSchematic, "nport-template", "D COMPONENT", "an N-port component's netlist template", kLooks},
    {kSchematic, "nport-netlist", "D", "the design's netlist", kLooks},
    {kSchematic, "design-param", "D NAME VALUE", "a parameter of D, its default where D is placed"},
    {kSchematic, "design-variable", "D NAME VALUE", "a design variable of D"},
    {kSchematic, "place-component", "D ID TEMPLATE PIN=NET...", "a component writing its netlist line by the template"},
    {kSchematic, "place-instance", "D PARENT INSTANCE PORT=NET...", "design D placed in PARENT, one pin per port of D"},
    {kSchematic, "find-element", "D ID", "the element created with that identifier, in D's project", kLooks},
    {kSchematic, "instance-param", "D INSTANCE NAME VALUE", "a parameter value of one instance placed in D"},

    {kSubstrates, "add-substrate", "D NAME", "a substrate block"},
    {kSubstrates, "add-line-substrate", "D NAME KIND", "a substrate of dielectric kind KIND"},
    {kSubstrates, "layout-layers", "D SUBSTRATE OWNER", "the layers of the substrate's stack in D's layout", kLooks},
    {kSubstrates, "substrate-add", "D FILE", "a substrate definition (FILE holds a 'SubstrateData' block)"},
    {kSubstrates, "substrate-edit", "D NAME FILE", "edit a substrate definition"},
    {kSubstrates, "substrates", "D [NAME]", "kind, parameters, metals, layer stack and temporary materials", kLooks},
    {kSubstrates, "substrate-dialog", "D NAME UISCRIPT...", "a definition's dialog; prints what it commits", kMayChange},
    {kSubstrates, "substrate-metal", "D NAME UISCRIPT...", "the dialog's metal pages; prints the metals after", kMayChange},
    {kSubstrates, "materials", "", "the project's materials", kLooks},
    {kSubstrates, "material-add", "NAME [PROPERTY=NUMBER...]", "a project material"},
    {kSubstrates, "material-set", "NAME PROPERTY TEXT", "set a material's property"},
    {kSubstrates, "material-remove", "NAME", "remove a project material"},

    {kReports, "report-analyze", "D", "\"Analyze\" on D, its runs driven to the end", kLooks},
    {kReports, "report", "D SETUP TITLE [SETTING...]",
     "a report of the setup's solution (settings: type=REPORTTYPE domain=N 3d x=Q y=Q... z=Q... item.N=TEXT "
     "unit.N=UNIT page.P=DOMAIN text.P.N=TEXT flag.P.N=0|1 names.P.N=A,B,...); domain=3 (Sweep) when left out, "
     "x the domain's first axis when left out (said in the output), one y at least, z with 3d only; a "
     "Constellation report shows the names.10.17 names on page.10, no x, y or z. Refused, with no report made: "
     "a type or domain that is none, or that the setup's solution does not have (a report type its setup does "
     "not serve, a Sweep domain of a setup that sweeps nothing), a quantity it does not offer there, a report "
     "whose traces get no value"},
    {kReports, "reports", "D", "the design's reports, traces and trace settings", kLooks},
    {kReports, "report-update", "D", "the dirty traces recomputed, then reports D", kLooks},
    {kReports, "export-sweeps", "D", "the frequency sweeps the exporter receives", kLooks},
    {kReports, "imported", "D", "the design's imported data: tables and N-port data with their values", kLooks},
    {kReports, "noise-viewer", "D SETUP [UISCRIPT...]",
     "the setup's noise contributors (its tree item's 'Show Noise Contributors'), played by the first UI script "
     "('select 1272=2; click 1275' selects row 2's component in the schematic), later ones its dialogs; prints "
     "the table, the selected rows and the schematic editors' selections", kLooks},

    {kAutomation, "automation", "D [MODULE.]MEMBER ARG...",
     "a member of D's scripting object (integers, reals such as 0.5 or 1e9, '[' ... ']' arrays, texts); an "
     "array whose first text is '@NAME' is a block of that name, and in a block a text ending in '=' names the "
     "element after it: [ @SimSetup Name= Bias [ @Sweeps F= [ 1 2 ] ] ]", kMayChange},
};

// The dialogs' controls whose text is stored in a field of the item the dialog edits.
struct DialogControlFieldEntry {
    // The dialog and the control form the key together, and both must match. Each has the type of
    // the matching parameter of DialogControlField, so the comparisons there never mix signed and
    // unsigned numbers.
    unsigned dialog;
    int control;
    // Spelled as on the right-hand side of the step table's "sets" texts: ".temp" is also what
    // add-temperature gives for VALUE, and "impedance" and "j" are what port-impedance gives for
    // REAL and IMAG. Keep the spellings alike, so that a value typed as a step's word and one
    // typed into a dialog lead to the same field name.
    const char* field;
};
// Each pair of dialog and control stands here once; with a repeated pair only the earlier row
// would be found. Controls are listed under their own dialog only: 184 with 1320 gives ".temp",
// while 184 with 2160 gives nothing, although 2160 is listed under 185.
const DialogControlFieldEntry kDialogFields[] = {
    {184, 1319, "@name"},     // temperature block: its name
    {184, 1320, ".temp"},     // its single value
    {185, 2160, "@name"},     // include-netlist block: its name
    {515, 2143, "@name"},     // library reference: its name
    {248, 1105, "impedance"}, // port: its termination's real part
    {248, 1106, "j"},         // its imaginary part
    {3010, 1343, "MAXK"},     // the setup wizard's page of a one-tone setup: its highest harmonic
    {3010, 1168, "TONES"},    // its tone
    {34301, 1001, "@name"},   // N-port data block: its name
    {34301, 1002, "file"},    // its data file
};

// Counts the fewest single-character insertions, deletions and replacements that turn one text
// into the other (the Levenshtein distance), taking upper and lower case as equal. A swap of two
// neighbouring letters has no step of its own and costs 2. With one text empty the result is the
// length of the other. It takes time in proportion to the product of the two lengths, which is
// small for step names.
size_t Distance(const std::string& a, const std::string& b)
{
    // One row stands in for the full table of distances. Before round i, row[j] holds the distance
    // between the first i - 1 characters of a and the first j of b; after the round it holds that
    // for the first i characters. The extra element is for the empty beginning of b, so row[0]
    // exists even when b is empty.
    std::vector<size_t> row(b.size() + 1);
    // Reaching the first j characters of b from nothing takes j insertions. For "save" the row
    // starts as 0 1 2 3 4.
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The old row[0] must be saved before the next line overwrites it, because the first
        // column of this round still needs it as its diagonal neighbour.
        size_t diagonal = row[0];
        // Turning the first i characters of a into an empty text takes i deletions.
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Keeps the previous round's value of this column, which the assignment below destroys
            // and the next column needs as its diagonal.
            const size_t up = row[j];
            // The casts are needed because std::tolower is defined only for EOF and values an
            // unsigned char can hold; a byte above 127 in a signed char would be negative. Texts
            // are compared byte by byte, so a character stored in several bytes can count as
            // several edits.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The three candidates are dropping a's character (row[j] is still the previous
            // round's value), inserting b's character (row[j - 1] is already this round's), and
            // matching or replacing, which is free when the characters are equal. For "sav"
            // against "save" the rows run 1 0 1 2 3, then 2 1 0 1 2, then 3 2 1 0 1, and the last
            // element gives the distance 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            // Moves the diagonal on by one column. It has to come after the assignment above,
            // which still reads the old diagonal.
            diagonal = up;
        }
    }
    // After the last round this element covers both whole texts. With an empty a the loop never
    // ran, and the element still holds b's length from the first filling.
    return row[b.size()];
}

}  // namespace

// Hands out the table itself, not a copy, so the reference stays good until the program's static
// objects are destroyed. The vector is filled during static initialization, so a static object of
// another source file must not count on it in its own constructor.
const std::vector<DesignStepHelp>& DesignStepTable() { return kTable; }

// Matches the whole name exactly, case included: "Save" is not a step, although
// DesignStepSuggestion would offer "save" for it, since the distance ignores case.
bool IsDesignStep(const std::string& name)
{
    return std::any_of(kTable.begin(), kTable.end(), [&](const DesignStepHelp& s) { return name == s.name; });
}

// Gives the effect written in the step's row, which is fixed for the name and doesn't depend on
// the words that follow it. For "refused" it is therefore that of "refused" itself, not that of
// the step it wraps.
StepEffect DesignStepEffect(const std::string& name)
{
    // The first row with the name decides. A second row with the same name would still appear in
    // the help, but its effect would never be read here.
    for (const DesignStepHelp& s : kTable)
        if (name == s.name) return s.effect;
    // An unknown name gets the same answer as a step that only looks, such as "list". The result
    // therefore can't tell whether the step exists; a caller who needs to know must ask
    // IsDesignStep.
    return StepEffect::kLooks;
}

// Returns a string literal from the table above, so the pointer stays valid for the whole run and
// is not the caller's to free.
const char* DialogControlField(unsigned dialog, int control)
{
    for (const DialogControlFieldEntry& e : kDialogFields)
        if (e.dialog == dialog && e.control == control) return e.field;
    // Null means only that the table lists no field for this control, not that the control or the
    // dialog doesn't exist. Callers must test for it before using the result as text.
    return nullptr;
}

// Builds the text afresh from the table on each call, so a changed row shows without any edit
// here. Every row gives two lines, the step with its words and then its description, and a third
// when its "sets" text isn't empty.
std::string DesignStepsHelp()
{
    std::string out;
    // Null until the first row has been seen, which makes that row print its heading whatever its
    // group is; the test below must check for null before it calls strcmp.
    const char* group = nullptr;
    for (const DesignStepHelp& s : kTable) {
        // Compares the texts rather than the pointers, so two equal headings count as one group
        // even if they are stored at different addresses.
        if (!group || std::strcmp(group, s.group) != 0) {
            group = s.group;
            // The blank line goes before every heading but the first, which is recognised by the
            // output still being empty. Wrapping the choice in std::string is what lets the plus
            // signs join texts, as two plain character pointers can't be added.
            out += std::string(out.empty() ? "" : "\n") + group + ":\n";
        }
        // A step that changes the design, kChanges, falls through to the empty text, so a line
        // without a tag means a change. An effect newly added to the enum would also end there and
        // read as a change until it gets a branch of its own.
        const char* tag = s.effect == StepEffect::kLooks         ? " [asks]"
                          : s.effect == StepEffect::kMayChange   ? " [may keep]"
                          : s.effect == StepEffect::kSetsUpHost ? " [sets up the host]"
                                                                 : "";
        // The space after the name is left out when the step takes no words, as for "materials".
        // The words must be an empty text and not null in that case, because their first character
        // is read. The undo row becomes "  undo D" and, on the next line, "      undo D's last
        // command [may keep]".
        out += "  " + std::string(s.name) + (*s.words ? " " : "") + s.words + "\n      " + s.what + tag + "\n";
        // Like the words, this text may be empty but not null. It is printed as it stands, without
        // a check that its left-hand names occur among the step's words. For add-temperature the
        // line reads "      sets: VALUE=.temp".
        if (*s.sets) out += "      sets: " + std::string(s.sets) + "\n";
    }
    return out;
}

// Works in two passes: first the name with the smallest edit distance, accepted up to 2 edits,
// then the first name that contains the word. The result is empty when neither finds one, which is
// also the case for an empty list. The list's order matters in both passes, since it settles ties
// in the first and picks the match in the second.
std::string NearestName(const std::string& word, const std::vector<std::string>& names)
{
    // Being empty also stands for "no candidate yet", so the distance below means nothing until a
    // name has been taken. An empty text in the list would never count as a find and would be
    // replaced by the next name.
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& n : names) {
        const size_t d = Distance(word, n);
        // The strict comparison keeps the earlier of two equally near names. Among the step names,
        // "do" is 2 edits from both "undo" and "redo", and the answer is "undo" because its row
        // comes first.
        if (best.empty() || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    // The limit is the same whatever the word's length, so "sav" gives "save" at distance 1, while
    // "noise" is too far from every step name and goes on to the second pass. That pass needs at
    // least three characters, as shorter ones occur in too many names: "dc" finds nothing,
    // although "add-dc" holds it. It also minds case, unlike the distance, so "Noise" doesn't find
    // "add-noise".
    if (!best.empty() && bestDistance <= 2) return best;
    // A word that a known name holds: "noise" finds "add-noise".
    if (word.size() >= 3)
        for (const std::string& n : names)
            if (n.find(word) != std::string::npos) return n;
    return std::string();
}

// Returns a piece meant to follow a message directly: it brings its own leading space and
// brackets, and is empty when nothing is near, so a caller can append it without a test. For
// "redp" it is " (did you mean 'redo'?)".
std::string DesignStepSuggestion(const std::string& word)
{
    std::vector<std::string> names;
    // Copies the names in table order, which NearestName relies on for ties and for its second
    // pass. Moving rows can therefore change which step is suggested.
    for (const DesignStepHelp& s : kTable) names.emplace_back(s.name);
    const std::string nearest = NearestName(word, names);
    return nearest.empty() ? std::string() : " (did you mean '" + nearest + "'?)";
}

}  // namespace host

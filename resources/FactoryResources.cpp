/*
 * Holds the module's resources as constant arrays: registrar scripts, menus, dialog controls,
 * bitmaps and command strings. Small arrays feed larger ones by pointer and std::size: control
 * lists go into kDialogs, menu items into kMenus, and both with kBitmaps into the one table that
 * ModuleResourceTable returns. Registry scripts leave through an exported array and its count. The
 * command strings take another way: a static object registers them with the string table when the
 * module loads and removes them when it goes, and two public functions can do the same by hand.
 */
#include "resources/FactoryResources.h"

#include "platform/host/core/StringTable.h"
#include "platform/mfc/Static.h"
#include "resources/SourceDescTemplates.h"
#include "resources/SubstrateTemplates.h"

#include <iterator>

namespace tarvic_res {

namespace {

// Application identifier of the module (resource 1100); kept with the module, run by no
// entry point.
const wchar_t kAppIdScript[] = LR"(HKCR
{
	NoRemove AppID
	{
		{15797E51-A9A2-4F88-871D-02900D76B0E7} = s 'Orvelsim'
		'Orvelsim.EXE'
		{
			val AppID = s '{15797E51-A9A2-4F88-871D-02900D76B0E7}'
		}
	}
})";

// Registers the factory class as an in-process server. The versioned name and the plain one lead
// to the same CLSID, and CurVer leads from the plain name to the versioned one. That CLSID stands
// three times and must match everywhere. %MODULE% has to be supplied as a replacement before the
// script is run, since the registrar refuses a script with an unknown one. NoRemove on CLSID keeps
// the key shared by all classes when this one is unregistered.
const wchar_t kFactoryScript[] = LR"(HKCR
{
	BrevixArdelion.OrvelSim.1 = s 'OrvelSimFactory Class'
	{
		CLSID = s '{85307884-C216-4DB9-9F84-54FB48D29946}'
	}
	BrevixArdelion.OrvelSim = s 'OrvelSimFactory Class'
	{
		CLSID = s '{85307884-C216-4DB9-9F84-54FB48D29946}'
		CurVer = s 'BrevixArdelion.OrvelSim.1'
	}
	NoRemove CLSID
	{
		ForceRemove {85307884-C216-4DB9-9F84-54FB48D29946} = s 'OrvelSimFactory Class'
		{
			ProgID = s 'BrevixArdelion.OrvelSim.1'
			VersionIndependentProgID = s 'BrevixArdelion.OrvelSim'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{15797E50-A9A2-4F88-871D-02900D76B0E7}'
		}
	}
})";

// Same layout as the factory's script, with an empty 'Programmable' key added under the class. The
// TypeLib value equals the one in the other three class scripts, so a new type library id means
// editing all four. The application id in kAppIdScript differs from it in one digit and is a
// separate identifier.
const wchar_t kScriptScript[] = LR"(HKCR
{
	OrvelSim.OrvelSimScript.1 = s 'OrvelSimScript Class'
	{
		CLSID = s '{567D067A-2BEC-438D-A3B9-09BDD7F95B8D}'
	}
	OrvelSim.OrvelSimScript = s 'OrvelSimScript Class'
	{
		CLSID = s '{567D067A-2BEC-438D-A3B9-09BDD7F95B8D}'
		CurVer = s 'OrvelSim.OrvelSimScript.1'
	}
	NoRemove CLSID
	{
		ForceRemove {567D067A-2BEC-438D-A3B9-09BDD7F95B8D} = s 'OrvelSimScript Class'
		{
			ProgID = s 'OrvelSim.OrvelSimScript.1'
			VersionIndependentProgID = s 'OrvelSim.OrvelSimScript'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{15797E50-A9A2-4F88-871D-02900D76B0E7}'
		}
	}
})";

// Differs from kScriptScript in the class names and the CLSID alone. The CLSID appears under both
// names and as the key below CLSID; if it were changed in one place, a lookup by name could lead
// to a class id with no server path.
const wchar_t kDataBlockScriptScript[] = LR"(HKCR
{
	OrvelSim.OrvelSimDataBlockScript.1 = s 'OrvelSimDataBlockScript Class'
	{
		CLSID = s '{CEEB1602-330C-499F-89A1-B5E8E5C3A4B9}'
	}
	OrvelSim.OrvelSimDataBlockScript = s 'OrvelSimDataBlockScript Class'
	{
		CLSID = s '{CEEB1602-330C-499F-89A1-B5E8E5C3A4B9}'
		CurVer = s 'OrvelSim.OrvelSimDataBlockScript.1'
	}
	NoRemove CLSID
	{
		ForceRemove {CEEB1602-330C-499F-89A1-B5E8E5C3A4B9} = s 'OrvelSimDataBlockScript Class'
		{
			ProgID = s 'OrvelSim.OrvelSimDataBlockScript.1'
			VersionIndependentProgID = s 'OrvelSim.OrvelSimDataBlockScript'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{15797E50-A9A2-4F88-871D-02900D76B0E7}'
		}
	}
})";

// ForceRemove on the class key makes a new registration replace the old key instead of merging
// with it, so sub-keys dropped from the script do not linger. ThreadingModel 'Apartment' tells COM
// to create the object in a single-threaded apartment and call it on that thread.
const wchar_t kSetupScriptScript[] = LR"(HKCR
{
	OrvelSim.OrvelSimSetupScript.1 = s 'OrvelSimSetupScript Class'
	{
		CLSID = s '{14AD64BE-1845-4FB1-998F-9ABFBF7CF5A0}'
	}
	OrvelSim.OrvelSimSetupScript = s 'OrvelSimSetupScript Class'
	{
		CLSID = s '{14AD64BE-1845-4FB1-998F-9ABFBF7CF5A0}'
		CurVer = s 'OrvelSim.OrvelSimSetupScript.1'
	}
	NoRemove CLSID
	{
		ForceRemove {14AD64BE-1845-4FB1-998F-9ABFBF7CF5A0} = s 'OrvelSimSetupScript Class'
		{
			ProgID = s 'OrvelSim.OrvelSimSetupScript.1'
			VersionIndependentProgID = s 'OrvelSim.OrvelSimSetupScript'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{15797E50-A9A2-4F88-871D-02900D76B0E7}'
		}
	}
})";

// An item is a command id and a text, and for a popup also its child array and count. In the text,
// & marks the letter to press. The id 55537 has an entry in kFactoryStrings too, so a new number
// has to be set in both places.
const MenuItemResource kGeneralItems[] = {{55537, L"Insert &Tarvic Circuit Design"}};
// The popup itself has id 0, like a separator, but is told apart by its text and its children. The
// child array must stand above this line, as std::size needs its complete type.
const MenuItemResource kInsertMenu[] = {{0, L"General", kGeneralItems, std::size(kGeneralItems)}};
const MenuItemResource kOptionsItems[] = {{55501, L"&Tarvic Circuit Options..."}};
const MenuItemResource kOptionsMenu[] = {{0, L"&Options", kOptionsItems, std::size(kOptionsItems)}};
// Context menus of a design instance's project-tree folders (a separator is id 0, no text).
const MenuItemResource kAnalysisFolderMenu[] = {
    {38460, L"Add Solution &Options ..."}, {55547, L"Add &Alter Block..."}, {55542, L"&Cosimulation Options"},
    {0, L""},                              {38456, L"&Import Solution ..."}, {38454, L"Analy&ze"},
};
// The context menu of an analysis setup's project-tree row ("SIMSETUP_RCLICKMENU").
const MenuItemResource kSetupItemMenu[] = {
    {55535, L"Analy&ze"},           {34410, L"&Browse Netlist"},   {0, L""},
    {55540, L"&Export Solution..."}, {55553, L"Browse &log file"}, {55554, L"Show Noise Contributors"},
    {55570, L"Create &Monte Carlo plot"},
};
const MenuItemResource kExcitationMenu[] = {
    {38441, L"In-Circuit Voltage Source"}, {38440, L"In-Circuit Current Source"}, {38442, L"Port with reference"}};
// The leading blank in each text is part of it. kProductDataFolderMenu has the same four commands
// in the same order and differs in the first text alone, so a command changed here belongs there
// too.
const MenuItemResource kDataFolderMenu[] = {
    {34407, L" Add &Library Reference ..."}, {34422, L" Add N&etlist File ..."},
    {34408, L" Set &Temperature ..."},       {34401, L" Add S&ubstrate Definition ..."}};
// Three of its ids, 38460, 38456 and 38454, are also in kAnalysisFolderMenu, so both menus send
// the same commands. The item for a new setup is 38451 here but 55507 in the design menu, and just
// the latter has a prompt in kFactoryStrings.
const MenuItemResource kAnalysisFolderHostMenu[] = {{38451, L"Add &Solution Setup ..."},
                                                    {38460, L"Add Solution &Options ..."},
                                                    {38456, L"&Import Solution ..."},
                                                    {38454, L"Analy&ze"}};
// 38455 and 38457 are the same commands as in the design menu, while 38645 is in no other menu of
// this table.
const MenuItemResource kReportFolderMenu[] = {
    {38455, L"Create &Report..."}, {38457, L"Delete &All Reports"}, {38645, L"Edit Output &Variables..."}};
const MenuItemResource kProductDataFolderMenu[] = {
    {34407, L" Add &Library/Include Reference ..."}, {34422, L" Add N&etlist File ..."},
    {34408, L" Set &Temperature ..."},               {34401, L" Add S&ubstrate Definition ..."}};

// The design's main menu: one popup. The host's own items go in front of the separator
// above "Bro&wse Netlist".
const MenuItemResource kDesignMenuItems[] = {
    {55507, L"Add &Solution Setup..."},
    {38460, L"Add Solution Options ..."},
    {55547, L"Add &Alter Block..."},
    {55542, L"Cosimulation Options"},
    {34407, L"Add Library/Include &Reference ..."},
    {34422, L"Add Netlist &File ..."},
    {34408, L"Set &Temperature ..."},
    {34401, L"Add Substrate &Definition..."},
    {0, L""},
    {55502, L"Add &Planar EM Design"},
    {55500, L"Add &SubCircuit"},
    {34232, L"Add &Krelt NPort Design"},
    {34235, L"Add &Zarn Extractor Design"},
    {55543, L"Add P&ellow NPort Design"},
    {0, L""},
    {34410, L"Bro&wse Netlist"},
    {38454, L"Analy&ze"},
    {38456, L"&Import Solution..."},
    {0, L""},
    {38455, L"Create &Report..."},
    {55509, L"Accumu&late Reports"},
    {38457, L"D&elete All Reports"},
    {55515, L"Smith Tool..."},
    {0, L""},
    {55513, L"Show &DC Bias"},
    {55511, L"&Update"},
    {55512, L"Display &Options ..."},
    {0, L""},
    {55503, L"Sc&hematic Editor"},
    {55504, L"La&yout Editor"},
    {55508, L"&3D Viewer"},
    {55505, L"&Close Editors"},
    {0, L""},
    {55506, L"Design &Properties..."},
    {55510, L"&Design Passed Parameters..."},
    {55514, L"Edit &Notes..."},
    {55545, L"Bill of Materials"},
};
// Wraps the long item list in one popup. The separators inside it must keep id 0 and an empty
// text, since id 0 with a text and children is how a popup is written.
const MenuItemResource kDesignMenu[] = {{0, L"&Tarvic Circuit", kDesignMenuItems, std::size(kDesignMenuItems)}};
// The menu of a report view.
const MenuItemResource kReportViewItems[] = {{55515, L"Smith Tool..."}};
const MenuItemResource kReportViewMenu[] = {{0, L"&Report2D", kReportViewItems, std::size(kReportViewItems)}};

// Resource id, top-level array and its length. A menu array without a row here cannot be found by
// id through the table. The rows are not in numeric order, so a search must not assume one, and
// the ids have to be unique within this table. They may repeat in others: 1100 is a menu here, a
// bitmap in kBitmaps and a script in kRegistryScripts.
const MenuResource kMenus[] = {
    {1104, kDesignMenu, std::size(kDesignMenu)},
    {2000, kReportViewMenu, std::size(kReportViewMenu)},
    {1100, kInsertMenu, std::size(kInsertMenu)},
    {1102, kOptionsMenu, std::size(kOptionsMenu)},
    {503, kAnalysisFolderMenu, std::size(kAnalysisFolderMenu)},
    {506, kSetupItemMenu, std::size(kSetupItemMenu)},
    {605, kExcitationMenu, std::size(kExcitationMenu)},
    {608, kDataFolderMenu, std::size(kDataFolderMenu)},
    {609, kAnalysisFolderHostMenu, std::size(kAnalysisFolderHostMenu)},
    {610, kReportFolderMenu, std::size(kReportFolderMenu)},
    {1199, kProductDataFolderMenu, std::size(kProductDataFolderMenu)},
};

// A control is an id, a kind and a text, with an optional rectangle and style after them. Many
// labels and group boxes share the id -1, so a lookup cannot tell them apart; one that must be
// read or changed needs an id of its own. 1 and 2 are the standard IDOK and IDCANCEL. Ids count
// within one dialog only: 1313 is a check box here and a radio button in kTemperatureDataControls.
const ControlResource kCircuitOptionsControls[] = {
    {-1, ControlKind::GroupBox, L"Solve options"},
    {1176, ControlKind::CheckBox, L"Use circuit S-parameter definition (conjugate match for port  impedances)"},
    {-1, ControlKind::GroupBox, L"General options"},
    {1180, ControlKind::CheckBox, L"Run ERC Prior to each simulation"},
    {1313, ControlKind::CheckBox, L"Use Dynamic Link output variables"},
    {-1, ControlKind::Static, L"To transform from time to spectral domain use "},
    {1179, ControlKind::ComboBox, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// The radio buttons 1303 and 1304 choose between two forms of the sweep. Real and imaginary parts
// are pairs of edits: 1305 with 1306 for the reference and 1308 with 1309 for the default
// impedance. 1310 is a custom control with no text, so nothing here fixes its columns.
const ControlResource kLoadPullControls[] = {
    {-1, ControlKind::Static, L"Port Name"},
    {1278, ControlKind::ComboBox, L""},
    {-1, ControlKind::Static, L"Tuner Frequencies - enter values separated by commas"},
    {1378, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Termination Impedance at Tuner Frequencies"},
    {1303, ControlKind::RadioButton, L"sweep gamma in mag/ang"},
    {1304, ControlKind::RadioButton, L"sweep gamma in real/imag"},
    {-1, ControlKind::Static, L"Reference impedance for calculating gamma:     Real"},
    {1305, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Imag"},
    {1306, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Termination Impedance at other frequencies"},
    {-1, ControlKind::Static, L"Resistance at dc"},
    {1307, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Default impedance for other frequencies:          Real"},
    {1308, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Imag"},
    {1309, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Impedances at specific frequencies"},
    {1310, ControlKind::Custom, L""},
    {1311, ControlKind::PushButton, L"Add Row"},
    {1312, ControlKind::PushButton, L"Remove Row"},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};

const ControlResource kAlterDataControls[] = {
    {-1, ControlKind::Static, L"Alter Data Name"},
    {1293, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Define Alter Blocks"},
    {1241, ControlKind::Custom, L""},
    {1242, ControlKind::PushButton, L"Add"},
    {1243, ControlKind::PushButton, L"Delete"},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// Reuses numbers that mean other things elsewhere: 1143 is the name here and the 'Create New...'
// button in kPortControls, and 1250 is a list here but a label on the setup pages. Code shared
// between dialogs must not go by the number alone.
const ControlResource kNoiseSourceControls[] = {
    {-1, ControlKind::Static, L"Name:"},
    {1143, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Source type:"},
    {1250, ControlKind::DropList, L""},
    {1247, ControlKind::Custom, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
const ControlResource kSolutionOptionsControls[] = {
    {1563, ControlKind::Static, L" Name:"},
    {1532, ControlKind::Edit, L""},
    {1533, ControlKind::Static, L"", 14, 36, 380, 270},
    {1, ControlKind::DefPushButton, L"&OK"},
    {2, ControlKind::PushButton, L"&Cancel"},
};
// The buttons 3, 4, 6 and 7 have the values of IDABORT, IDRETRY, IDYES and IDNO but stand for New,
// Edit, Clone and Remove, and 5 is left out. kSelectSubstrateControls uses the same numbers for
// the same buttons and the same list id 1006, so code that handles both dialogs alike needs them
// changed together.
const ControlResource kSelectOptionsControls[] = {
    {1006, ControlKind::DropList, L""},
    {1, ControlKind::DefPushButton, L"&OK"},
    {2, ControlKind::PushButton, L"&Cancel"},
    {3, ControlKind::PushButton, L"&New"},
    {4, ControlKind::PushButton, L"&Edit"},
    {6, ControlKind::PushButton, L"C&lone"},
    {7, ControlKind::PushButton, L"&Remove"},
};
// The five location buttons are not numbered in a row: they are listed as 2140, 2146, 2141, 2142,
// 2147. CheckRadioButton over 2140 to 2147 would take in the edits 2143 and 2144 and the button
// 2145, so each has to be handled by its own id. The pair 1201 and 1200 is a second, independent
// choice.
const ControlResource kLibraryBlockControls[] = {
    {-1, ControlKind::Static, L"Name"},
    {2143, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"File location"},
    {2140, ControlKind::RadioButton, L"Use path"},
    {2146, ControlKind::RadioButton, L"In personallib folder"},
    {2141, ControlKind::RadioButton, L"In userlib folder"},
    {2142, ControlKind::RadioButton, L"In syslib folder"},
    {2147, ControlKind::RadioButton, L"In project folder"},
    {-1, ControlKind::Static, L"File Name"},
    {2144, ControlKind::Edit, L""},
    {2145, ControlKind::PushButton, L"..."},
    {-1, ControlKind::GroupBox, L"Reference type"},
    {1201, ControlKind::RadioButton, L".INC reference"},
    {1200, ControlKind::RadioButton, L".LIB reference"},
    {-1, ControlKind::Static, L"Section:"},
    {1166, ControlKind::Edit, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// Some texts carry several strings parted by line feeds: two entries for 1144, three source types
// for 1108, one entry for 1521 and three headings for the custom control 1129. Their order matters
// to code that goes by index: counted from 0, Voltage is 1 in 1108. The labels 1146, 1147, 1230
// and 1231 have ids, unlike the -1 ones, so they can be reached singly, for example to disable
// them with their edits.
const ControlResource kPortControls[] = {
    {-1, ControlKind::Static, L"Name:"},
    {1128, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Port number:"},
    {1110, ControlKind::Edit, L""},
    {1124, ControlKind::Custom, L""},
    {-1, ControlKind::GroupBox, L"Termination"},
    {1114, ControlKind::RadioButton, L"Simple termination:"},
    {1144, ControlKind::DropList, L"Impedance\nAdmittance\n"},
    {1146, ControlKind::Static, L"&Re:"},
    {1105, ControlKind::Edit, L""},
    {1147, ControlKind::Static, L"&Im:"},
    {1106, ControlKind::Edit, L""},
    {1113, ControlKind::RadioButton, L"One port data:"},
    {1145, ControlKind::DropList, L""},
    {1142, ControlKind::PushButton, L"Edit..."},
    {1143, ControlKind::PushButton, L"Create New..."},
    {-1, ControlKind::GroupBox, L"Symbol"},
    {1115, ControlKind::RadioButton, L"Interconnect"},
    {1117, ControlKind::RadioButton, L"Microwave Port"},
    {-1, ControlKind::GroupBox, L"Noise"},
    {1229, ControlKind::CheckBox, L"Enable Noise"},
    {1230, ControlKind::Static, L"Noise temperature:"},
    {1233, ControlKind::Edit, L""},
    {1234, ControlKind::DropList, L""},
    {1231, ControlKind::Static, L"Noise data:"},
    {1227, ControlKind::Edit, L""},
    {1228, ControlKind::PushButton, L"Add"},
    {1130, ControlKind::GroupBox, L"Sources"},
    {1131, ControlKind::Static, L"Source type:"},
    {1108, ControlKind::DropList, L"Power\nVoltage\nCurrent\n"},
    {1129, ControlKind::Custom, L"Enable\nName\nType"},
    {1125, ControlKind::PushButton, L"&Add ..."},
    {1126, ControlKind::PushButton, L"&Edit ..."},
    {1127, ControlKind::PushButton, L"&Delete"},
    {-1, ControlKind::Static, L"Reference node:"},
    {1521, ControlKind::DropList, L"Ground\n"},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};

// The simulator option pages and the DC page's advanced dialog.
const ControlResource kGeneralOptionsControls[] = {
    {1165, ControlKind::CheckBox, L"  Device cleanup ( Resistors, Capacitors and Inductors )"},
    {-1, ControlKind::Static, L"Minimum resistance (resmin) "},
    {1239, ControlKind::Edit, L""},
    {1167, ControlKind::CheckBox, L"  Auto select solver"},
};
// The edits run from 2059 to 2066 in the order shown, the button is 2067, and kDCAdvancedControls
// goes on with 2068 to 2070, so the block has no free number for a new field. There is no OK or
// Cancel, as this is a page and not a dialog by itself.
const ControlResource kDCOptionsControls[] = {
    {-1, ControlKind::GroupBox, L"Convergence Criteria"},
    {-1, ControlKind::Static, L"Absolute tolerance for current (abstol)"},
    {2059, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Absolute tolerance for voltage (vntol)"},
    {2060, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Relative tolerance for voltage and current (reltol)"},
    {2061, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Limiting step"},
    {2062, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Alpha"},
    {2063, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Beta"},
    {2064, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Solver Criteria"},
    {-1, ControlKind::Static, L"Maximum iterations"},
    {2065, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Maximum continuation iteration"},
    {2066, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Convergence"},
    {1174, ControlKind::DropList, L""},
    {2067, ControlKind::PushButton, L"Advanced..."},
};
const ControlResource kDCAdvancedControls[] = {
    {-1, ControlKind::Static, L"Continuation strategy"},
    {2070, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Krylov max iteration"},
    {2068, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Krylov restart"},
    {2069, ControlKind::Edit, L""},
    {1, ControlKind::DefPushButton, L"OK"},
};
// The zeros for 2077 fill the four rectangle fields so that the style can follow. With CBS_SORT
// the combo box orders its strings itself, so an index need not match the order in which they were
// added; a choice is better found by its text or item data.
const ControlResource kTransientOptionsControls[] = {
    {-1, ControlKind::GroupBox, L"Convergence Criteria"},
    {-1, ControlKind::Static, L"Absolute error tolerance for current (abstol)"},
    {2071, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Absolute error tolerance for voltage (vntol)"},
    {2072, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Relative error tolerance for current (reltol)"},
    {2073, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Local truncation error factor (trtol)"},
    {2074, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Solver Criteria"},
    {-1, ControlKind::Static, L"Maximum Newton-Raphson iterations"},
    {2075, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Update Jacobian period"},
    {2076, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Integration method"},
    {2077, ControlKind::ComboBox, L"", 0, 0, 0, 0, CBS_SORT},
    {1246, ControlKind::CheckBox, L"Use Convolution for S Elements"},
};
// Numbers do not follow the listed order: 2057 for CMIN stands before 2056 for the iterations. A
// loop over 2050 to 2057 reaches eight edits but leaves out 1287 and 1202, and 2058 is already the
// button.
const ControlResource kHBOptionsControls[] = {
    {-1, ControlKind::GroupBox, L"Convergence Criteria"},
    {-1, ControlKind::Static, L"Absolute error tolerance for current (abstol)"},
    {2050, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Absolute error tolerance for voltage (vntol)"},
    {2051, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Relative error tolerance for voltage and current (reltol)"},
    {2052, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Local truncation error factor (trtol) (Relevant for Envelope analysis only)"},
    {1287, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Limiting step"},
    {2053, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Alpha"},
    {2054, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Beta"},
    {2055, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"CMIN"},
    {2057, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Solver Criteria"},
    {-1, ControlKind::Static, L"Maximum iterations"},
    {2056, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Linear solver max iteration"},
    {1202, ControlKind::Edit, L""},
    {2058, ControlKind::PushButton, L"Advanced..."},
};
// Stop time and Step each have two edits under one label, 2088 with 2089 and 2090 with 2091. The
// labels 1209, 1210 and 1211 have ids, so they can be hidden or disabled together with the fields
// they name. OK is the one button; there is no Cancel.
const ControlResource kHBAdvancedControls[] = {
    {-1, ControlKind::Static, L"Strongly Nonlinear"},
    {2083, ControlKind::Edit, L""},
    {1208, ControlKind::Custom, L""},
    {-1, ControlKind::Static, L"Preconditioner"},
    {1203, ControlKind::Edit, L""},
    {1204, ControlKind::Custom, L""},
    {2084, ControlKind::CheckBox, L"Memory over speed"},
    {2087, ControlKind::CheckBox, L"Power of two expansion   ( For multi-tone it is always off )"},
    {-1, ControlKind::Static, L"Initial Guess"},
    {2080, ControlKind::ComboBox, L""},
    {1209, ControlKind::Static, L"Stop time "},
    {2088, ControlKind::Edit, L""},
    {2089, ControlKind::Edit, L""},
    {1210, ControlKind::Static, L"Step"},
    {2090, ControlKind::Edit, L""},
    {2091, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Continuation"},
    {2081, ControlKind::ComboBox, L""},
    {1211, ControlKind::Static, L"Max_h"},
    {2085, ControlKind::Edit, L""},
    {1, ControlKind::DefPushButton, L"OK"},
};
// 1184, 1185 and 1186 have ids but no text, so the box and the two labels stay blank until code
// sets their wording. Each of the two labels is followed by two edits and a list: 1192, 1189 and
// 1259 for the first, 1291, 1198 and 1258 for the second. On the setup pages 1186 is the 'Edit...'
// button of the sweeps instead.
const ControlResource kOscillatorOptionsControls[] = {
    {-1, ControlKind::Static, L"Initial guess"},
    {1183, ControlKind::ComboBox, L""},
    {1264, ControlKind::CheckBox, L"Result as Initial Guess"},
    {1184, ControlKind::GroupBox, L""},
    {1185, ControlKind::Static, L""},
    {1192, ControlKind::Edit, L""},
    {1189, ControlKind::Edit, L""},
    {1259, ControlKind::DropList, L""},
    {1186, ControlKind::Static, L""},
    {1291, ControlKind::Edit, L""},
    {1198, ControlKind::Edit, L""},
    {1258, ControlKind::DropList, L""},
    {1187, ControlKind::Static, L"Number Of Steps"},
    {1190, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Convergence Options"},
    {-1, ControlKind::Static, L"Nonlinear Method"},
    {1191, ControlKind::ComboBox, L""},
};
// The setup wizard: its frame (the pages take the place of 3023), the cover page and the
// one-tone harmonic-balance page.
const ControlResource kSetupWizardControls[] = {
    {3023, ControlKind::Static, L"", 7, 7, 400, 300},
    {12323, ControlKind::PushButton, L"< Back"},
    {12324, ControlKind::DefPushButton, L"Next >"},
    {12325, ControlKind::PushButton, L"Finish"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// The lists 3007 and 3013 have no entries here, so code has to fill them. The label 3022 has an id
// while the other two have -1, so Category can be hidden or shown along with its list.
const ControlResource kSetupCoverControls[] = {
    {-1, ControlKind::Static, L"Analysis Name"},
    {3009, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Analysis Type"},
    {3007, ControlKind::DropList, L""},
    {3022, ControlKind::Static, L"Category"},
    {3013, ControlKind::DropList, L""},
    {3006, ControlKind::CheckBox, L"Disable this analysis"},
};
// The common part of the analysis pages: the sweeps grid with its spin control and buttons;
// the outputs, the solution options, the additional options and the alter block; the
// harmonic outputs, the noise outputs and the load-pull switch where the kind has them.
#define TARVIC_SETUP_SWEEP_CONTROLS                           \
    {-1, ControlKind::GroupBox, L"Sweeps"},                   \
    {1336, ControlKind::Custom, L""},                         \
    {1392, ControlKind::Custom, L""},                         \
    {1123, ControlKind::PushButton, L"Add..."},               \
    {1124, ControlKind::PushButton, L"Remove"},               \
    {1186, ControlKind::PushButton, L"Edit..."},              \
    {1125, ControlKind::PushButton, L"Sync"}
// The value fields 1157, 1251 and 1252 are statics with empty text, so they can show a choice but
// cannot be typed into. As with the other macros of the setup pages there is no comma after the
// last row, since the list that uses it writes its own. The twelve rows go into many pages, so an
// id changed here changes on each of them.
#define TARVIC_SETUP_OUTPUT_CONTROLS                          \
    {-1, ControlKind::Static, L"Output Quantities"},          \
    {1157, ControlKind::Static, L""},                         \
    {1159, ControlKind::PushButton, L"Edit Quantities..."},   \
    {-1, ControlKind::Static, L"Solution Options"},           \
    {1251, ControlKind::Static, L""},                         \
    {1524, ControlKind::PushButton, L"Select"},               \
    {-1, ControlKind::Static, L"Additional Options"},         \
    {1252, ControlKind::Static, L""},                         \
    {1525, ControlKind::PushButton, L"Edit"},                 \
    {1245, ControlKind::GroupBox, L"Alter Block Definition"}, \
    {1250, ControlKind::Static, L"Name"},                     \
    {1244, ControlKind::DropList, L""}
#define TARVIC_SETUP_HARMONIC_CONTROLS                        \
    {-1, ControlKind::Static, L"Harmonic Output Quantities"}, \
    {1170, ControlKind::Static, L""}
// The linear network and time-varying noise pages use these rows directly, and the oscillator
// pages through their own noise macro. The transfer function page writes the ids 1212, 1214 and
// 1213 out by hand because its label reads 'Probe', so a change of number has to be made there as
// well.
#define TARVIC_SETUP_NOISE_CONTROLS                           \
    {1212, ControlKind::Static, L"Noise Output"},             \
    {1214, ControlKind::Static, L""},                         \
    {1213, ControlKind::PushButton, L"Edit"}
// Used by the one-tone and the multi-tone harmonic-balance page alone. Nothing in the template
// ties the button to the check box; that link is left to code.
#define TARVIC_SETUP_LOAD_PULL_CONTROLS                       \
    {1277, ControlKind::CheckBox, L"Enable Load Pull"},       \
    {1377, ControlKind::PushButton, L"Settings..."}
// std::size in kDialogs counts the rows after the macros are expanded: 9 of its own, 7 for the
// sweeps, 12 for the outputs, 2 for the harmonics and 2 for load pull, 32 in all. No count is kept
// by hand, so a row can be added to a macro without touching kDialogs.
const ControlResource kHB1ToneSetupControls[] = {
    {-1, ControlKind::Static, L"Max. Harmonic Number"},
    {1343, ControlKind::Edit, L""},
    {1340, ControlKind::Custom, L""},
    {-1, ControlKind::Static, L"F1 value:"},
    {1168, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Method"},
    {1289, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Auto Refine Solution"},
    {1288, ControlKind::DropList, L""},
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
    TARVIC_SETUP_HARMONIC_CONTROLS,
    TARVIC_SETUP_LOAD_PULL_CONTROLS,
};
// The output chooser of the setup pages.
const ControlResource kOutputDialogControls[] = {
    {1578, ControlKind::GroupBox, L"Defined Output", 7, 7, 300, 90},
    {1564, ControlKind::DropList, L"", 14, 20, 250, 70, CBS_SORT},
    {1570, ControlKind::PushButton, L"", 270, 20, 30, 14},
    {1579, ControlKind::GroupBox, L"Add/Remove", 7, 100, 300, 200},
    {1568, ControlKind::Custom, L"", 14, 113, 286, 120},
    {1565, ControlKind::CheckBox, L"Show &Outputs", 14, 240, 80, 10},
    {1566, ControlKind::CheckBox, L"Show &Inputs", 100, 240, 80, 10},
    {1567, ControlKind::CheckBox, L"Show InO&uts", 186, 240, 80, 10},
    {1569, ControlKind::CheckBox, L"Subcircuits", 14, 254, 80, 10},
    {1584, ControlKind::Static, L"Find", 14, 272, 20, 10},
    {1580, ControlKind::Edit, L"", 40, 270, 150, 14},
    {1582, ControlKind::PushButton, L"Add", 196, 270, 50, 14},
    {1585, ControlKind::PushButton, L"Add Custom", 250, 270, 50, 14},
    {1, ControlKind::DefPushButton, L"OK", 200, 310, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 257, 310, 50, 14},
};
// The pages of the kinds whose own fields are still to come: the common part only.
const ControlResource kDCSetupControls[] = {TARVIC_SETUP_SWEEP_CONTROLS, TARVIC_SETUP_OUTPUT_CONTROLS};
// The linear network page: group delay, noise and the input-referred probe.
const ControlResource kLNASetupControls[] = {
    {1372, ControlKind::CheckBox, L"Enable Group Delay Calculations"},
    {1206, ControlKind::Static, L"Perturbation (%)"},
    {1205, ControlKind::Edit, L""},
    {1373, ControlKind::CheckBox, L"Enable Noise Calculation"},
    TARVIC_SETUP_NOISE_CONTROLS,
    {1240, ControlKind::Static, L"Input Referred Noise"},
    {1217, ControlKind::DropList, L""},
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
};
// The transient page: step and stop time with their unit boxes.
const ControlResource kTransientSetupControls[] = {
    {-1, ControlKind::Static, L"Step"},
    {1348, ControlKind::Edit, L""},
    {1349, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Stop"},
    {1350, ControlKind::Edit, L""},
    {1351, ControlKind::DropList, L""},
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
};
// The tones of the multi-tone harmonic-balance pages and their solver settings.
#define TARVIC_SETUP_TONE_CONTROLS                            \
    {-1, ControlKind::Static, L"Tones"},                      \
    {1163, ControlKind::Edit, L""},                           \
    {1236, ControlKind::PushButton, L"Edit Tones/Maxk"},      \
    {-1, ControlKind::Static, L"Method"},                     \
    {1289, ControlKind::DropList, L""},                       \
    {-1, ControlKind::Static, L"Auto Refine Solution"},       \
    {1288, ControlKind::DropList, L""},                       \
    {-1, ControlKind::Static, L"Trim Tolerance"},             \
    {1290, ControlKind::Edit, L""}
// The same common parts as the one-tone page, with the tone macro in place of the harmonic number
// and F1 fields. 1289 and 1288 keep their numbers, so Method and Auto Refine can be read alike on
// both pages; 1343, 1340 and 1168 do not exist here.
const ControlResource kHBnToneSetupControls[] = {TARVIC_SETUP_TONE_CONTROLS, TARVIC_SETUP_SWEEP_CONTROLS,
                                                 TARVIC_SETUP_OUTPUT_CONTROLS, TARVIC_SETUP_HARMONIC_CONTROLS,
                                                 TARVIC_SETUP_LOAD_PULL_CONTROLS};
// The time-varying noise page: the steady state, its per-tone lists and the probes.
const ControlResource kTVNoiseSetupControls[] = {
    TARVIC_SETUP_TONE_CONTROLS,
    {1270, ControlKind::PushButton, L"Edit RelHarmNum"},
    {-1, ControlKind::Static, L"Analysis type"},
    {1267, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"IProbe"},
    {1195, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"OProbe"},
    {1196, ControlKind::DropList, L""},
    {1240, ControlKind::Static, L"Input Referred"},
    {1217, ControlKind::DropList, L""},
    {1269, ControlKind::PushButton, L"Edit Refsidebands"},
    {1268, ControlKind::CheckBox, L"Save All Sidebands"},
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
    TARVIC_SETUP_HARMONIC_CONTROLS,
    TARVIC_SETUP_NOISE_CONTROLS,
};
// The periodic transfer function page: the steady state, its per-tone lists, the two
// sideband forms and the probes.
const ControlResource kPXFSetupControls[] = {
    TARVIC_SETUP_TONE_CONTROLS,
    {1270, ControlKind::PushButton, L"Edit RelHarmNum"},
    {-1, ControlKind::Static, L"Analysis type"},
    {1267, ControlKind::DropList, L""},
    {1274, ControlKind::RadioButton, L"Enter MaxSideband Data"},
    {1273, ControlKind::PushButton, L"Edit Maxsidebands"},
    {1275, ControlKind::RadioButton, L"Enter Sideband Data"},
    {1269, ControlKind::PushButton, L"Edit Sidebands"},
    {1212, ControlKind::Static, L"Probe"},
    {1214, ControlKind::Static, L""},
    {1213, ControlKind::PushButton, L"Edit"},
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
    TARVIC_SETUP_HARMONIC_CONTROLS,
};
// Three times, each an edit with a list beside it: 1279 with 1292, 1280 with 1350 and 1281 with
// 1351. The transient page uses two of these numbers otherwise: there 1350 is the edit for the
// stop time and 1351 its list, while here both are lists. Code common to the two pages has to know
// which page it reads.
const ControlResource kHarmonicSetupControls[] = {
    TARVIC_SETUP_TONE_CONTROLS,
    {-1, ControlKind::GroupBox, L"Time"},
    {-1, ControlKind::Static, L"Start"},
    {1279, ControlKind::Edit, L""},
    {1292, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Stop"},
    {1280, ControlKind::Edit, L""},
    {1350, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Max time step"},
    {1281, ControlKind::Edit, L""},
    {1351, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Integration Method"},
    {1283, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Modulation Bandwidth"},
    {1282, ControlKind::Edit, L""},
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
    TARVIC_SETUP_HARMONIC_CONTROLS,
};
// The resonant-frequency search: its tones, the frequency range and its steps, the run of
// the search and its report.
const ControlResource kResonantSearchSetupControls[] = {
    {-1, ControlKind::Static, L"Oscillator tones/Maxk"},
    {1255, ControlKind::Edit, L""},
    {1254, ControlKind::PushButton, L"Edit"},
    {-1, ControlKind::Static, L"Frequency Start"},
    {1265, ControlKind::Edit, L""},
    {1262, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Frequency End"},
    {1260, ControlKind::Edit, L""},
    {1263, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Number Of Steps"},
    {1261, ControlKind::Edit, L""},
    {1374, ControlKind::CheckBox, L"Add Report to Project Tree"},
    {1375, ControlKind::PushButton, L"Run"},
    {1376, ControlKind::PushButton, L"Abort"},
    TARVIC_SETUP_SWEEP_CONTROLS,
};
// The oscillator pages: the noise calculation at one harmonic, with the one tone's
// harmonic number and initial guess, or the oscillator and driven tone sets.
#define TARVIC_SETUP_OSCILLATOR_NOISE_CONTROLS                \
    {1373, ControlKind::CheckBox, L"Enable Noise Calculation"}, \
    {1223, ControlKind::Static, L" Harmonic Number"},         \
    {1224, ControlKind::Edit, L""},                           \
    {1225, ControlKind::Custom, L""},                         \
    TARVIC_SETUP_NOISE_CONTROLS
// The macro for the noise part contains another macro, which is expanded where the page uses it
// and not where the outer one is defined. All of them must therefore stay defined up to the last
// page, and the #undef lines come after it. The page has 5 rows of its own, 7 for the noise, 7 for
// the sweeps, 12 for the outputs and 2 for the harmonics, 33 together.
const ControlResource kOscillatorSetupControls[] = {
    {-1, ControlKind::Static, L"Max. Harmonic Number"},
    {1343, ControlKind::Edit, L""},
    {1340, ControlKind::Custom, L""},
    {-1, ControlKind::Static, L"F1 Initial Guess"},
    {1168, ControlKind::Edit, L""},
    TARVIC_SETUP_OSCILLATOR_NOISE_CONTROLS,
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
    TARVIC_SETUP_HARMONIC_CONTROLS,
};
// Two tone sets instead of one value, each an edit with its button: 1255 with 1254 for the
// oscillator, 1253 with 1237 for the driven tones. Both buttons read 'Edit', so the id is what
// tells them apart. The resonant search page uses 1255 and 1254 for the same field.
const ControlResource kOscillatorNtoneSetupControls[] = {
    {-1, ControlKind::Static, L"Oscillator tones/Maxk"},
    {1255, ControlKind::Edit, L""},
    {1254, ControlKind::PushButton, L"Edit"},
    {-1, ControlKind::Static, L"Driven tones/Maxk"},
    {1253, ControlKind::Edit, L""},
    {1237, ControlKind::PushButton, L"Edit"},
    TARVIC_SETUP_OSCILLATOR_NOISE_CONTROLS,
    TARVIC_SETUP_SWEEP_CONTROLS,
    TARVIC_SETUP_OUTPUT_CONTROLS,
    TARVIC_SETUP_HARMONIC_CONTROLS,
};
#undef TARVIC_SETUP_OSCILLATOR_NOISE_CONTROLS
#undef TARVIC_SETUP_SWEEP_CONTROLS
#undef TARVIC_SETUP_OUTPUT_CONTROLS
#undef TARVIC_SETUP_HARMONIC_CONTROLS
#undef TARVIC_SETUP_NOISE_CONTROLS
#undef TARVIC_SETUP_LOAD_PULL_CONTROLS
#undef TARVIC_SETUP_TONE_CONTROLS
// The six sweep types are numbered in a row, 1147 to 1152, so they can be set and read as one
// range; there is no room for a seventh, as 1153 is the Start label. Start, Stop and Step each
// have an edit and a list, and their labels have ids, so the wording can change with the type.
// Some ids, such as 1157 and 1159, are also on the setup pages with another meaning.
const ControlResource kAddEditSweepControls[] = {
    {-1, ControlKind::Static, L"Variable"},
    {1144, ControlKind::DropList, L""},
    {-1, ControlKind::GroupBox, L"Sweep Type"},
    {1147, ControlKind::RadioButton, L"Single value"},
    {1148, ControlKind::RadioButton, L"Linear step"},
    {1149, ControlKind::RadioButton, L"Linear count"},
    {1150, ControlKind::RadioButton, L"Decade count"},
    {1151, ControlKind::RadioButton, L"Octave count"},
    {1152, ControlKind::RadioButton, L"Exponential count"},
    {1153, ControlKind::Static, L"Start"},
    {1154, ControlKind::Edit, L""},
    {1383, ControlKind::DropList, L""},
    {1157, ControlKind::Static, L"Stop"},
    {1155, ControlKind::Edit, L""},
    {1375, ControlKind::DropList, L""},
    {1158, ControlKind::Static, L"Step"},
    {1156, ControlKind::Edit, L""},
    {1376, ControlKind::DropList, L""},
    {1163, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Offset from F1"},
    {1331, ControlKind::CheckBox, L"Use frequency sweep value as offset from F1"},
    {1159, ControlKind::PushButton, L"Add  >>"},
    {1160, ControlKind::PushButton, L"<< Remove"},
    {1161, ControlKind::PushButton, L"Delete"},
    {-1, ControlKind::Static, L"Sweep Values"},
    {1412, ControlKind::Edit, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// The result of an oscillator resonance search.
const ControlResource kOscillationPlotControls[] = {
    {1541, ControlKind::Static, L"", 7, 7, 300, 200},
    {-1, ControlKind::Static, L"Resonant Frequencies:"},
    {1557, ControlKind::DropList, L"", 7, 220, 300, 60, CBS_SORT},
    {8, ControlKind::PushButton, L"&Close"},
};
// Pages still without controls of their own.
const ControlResource kEmptyPageControls[] = {
    {-1, ControlKind::Static, L""},
};

// The DC bias display options: the generic dialog 340 and the product's 333.
#define TARVIC_DC_DISPLAY_CONTROLS                                          \
    {1550, ControlKind::CheckBox, L"Show voltages"},                        \
    {1551, ControlKind::CheckBox, L"Show currents"},                        \
    {-1, ControlKind::GroupBox, L"Voltage "},                               \
    {1546, ControlKind::Edit, L""},                                         \
    {1538, ControlKind::Custom, L""},                                       \
    {1549, ControlKind::Static, L"", 60, 40, 30, 12, SS_NOTIFY},            \
    {-1, ControlKind::GroupBox, L"Current"},                                \
    {1547, ControlKind::Edit, L""},                                         \
    {1539, ControlKind::Custom, L""},                                       \
    {1548, ControlKind::Static, L"", 60, 70, 30, 12, SS_NOTIFY},            \
    {1542, ControlKind::Edit, L""},                                         \
    {1543, ControlKind::Edit, L""},                                         \
    {1544, ControlKind::Edit, L""},                                         \
    {1545, ControlKind::PushButton, L"&Select"},                            \
    {1560, ControlKind::PushButton, L"&Default"},                           \
    {1559, ControlKind::PushButton, L"&Set to default"},                    \
    {1, ControlKind::DefPushButton, L"&OK"},                                \
    {2, ControlKind::PushButton, L"&Cancel"}
// The generic form has the 18 rows of the macro and nothing more. SS_NOTIFY on 1549 and 1548 makes
// these statics report clicks to the dialog, which a plain static does not do; without it a click
// on either field would go unnoticed.
const ControlResource kDCDisplayControls[] = {TARVIC_DC_DISPLAY_CONTROLS};
// The same 18 rows followed by 7 more, 25 in all, so code written for dialog 340 finds each of its
// ids here too. The converse does not hold: 1552 or 1216 looked up in dialog 340 finds nothing, so
// code for both must allow for that.
const ControlResource kOrvelDCDisplayControls[] = {
    TARVIC_DC_DISPLAY_CONTROLS,
    {1552, ControlKind::CheckBox, L"Use an existing setup "},
    {1215, ControlKind::Static, L"Available DC Setups"},
    {1216, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"DC Setup Sweeps"},
    {1247, ControlKind::Custom, L"", 7, 150, 250, 80},
    {1173, ControlKind::CheckBox, L"Show only voltage probe and current probe results"},
    {1172, ControlKind::CheckBox, L"Show voltages and currents for single level in hierarchy "},
};
#undef TARVIC_DC_DISPLAY_CONTROLS
// The default button reads OK but has the id 1501, not IDOK, so its click comes as an ordinary
// command, and there is no Cancel. The areas 1439 and 2929 stand side by side: the first ends at
// 200 across, the second starts at 210, and both end at 400 down (40 + 360 and 0 + 400). A new
// height for one needs a matching change in the other.
const ControlResource kSmithToolControls[] = {
    {-1, ControlKind::Static, L"Solution"},
    {1502, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Circuit"},
    {1430, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Freq"},
    {1427, ControlKind::ComboBox, L""},
    {1439, ControlKind::Custom, L"", 0, 40, 200, 360},
    {1440, ControlKind::Static, L"ZRef:"},
    {1443, ControlKind::Static, L"K:"},
    {1442, ControlKind::Static, L"FMIN:"},
    {1441, ControlKind::Static, L"GMAX:"},
    {1501, ControlKind::DefPushButton, L"&OK"},
    {1436, ControlKind::PushButton, L"&Clear"},
    {2929, ControlKind::Custom, L"", 210, 0, 400, 400},
};
// Two groups share their wording: 'Apply' is 1455 for the circles and 1456 for the mapping, and
// Start, Stop, Incr and Step are 1437, 1493, 1429 and 1495 for the circles but 1433, 1489, 1426
// and 1491 for the marker point. Only the ids tell them apart. There is neither OK nor Cancel
// here.
const ControlResource kSmithDisplayControls[] = {
    {1460, ControlKind::GroupBox, L"Grids"},
    {1424, ControlKind::CheckBox, L"Impedance"},
    {1438, ControlKind::CheckBox, L"Admittance"},
    {1445, ControlKind::CheckBox, L"Polar"},
    {1461, ControlKind::GroupBox, L"Circles"},
    {1431, ControlKind::DropList, L""},
    {1496, ControlKind::Static, L"Start (dB)"},
    {1437, ControlKind::Edit, L""},
    {1492, ControlKind::Static, L"Stop (dB)"},
    {1493, ControlKind::Edit, L""},
    {1494, ControlKind::Static, L"Incr"},
    {1429, ControlKind::Edit, L""},
    {1495, ControlKind::CheckBox, L"Step"},
    {1455, ControlKind::PushButton, L"Apply"},
    {1462, ControlKind::GroupBox, L"Mapping"},
    {1428, ControlKind::DropList, L""},
    {1583, ControlKind::Static, L"Gain (dB)"},
    {1435, ControlKind::Edit, L""},
    {1497, ControlKind::Static, L"Mismatch (dB)"},
    {1425, ControlKind::Edit, L""},
    {1456, ControlKind::PushButton, L"Apply"},
    {1457, ControlKind::PushButton, L"Conjugate"},
    {1458, ControlKind::PushButton, L"Z->Y"},
    {1459, ControlKind::PushButton, L"Y->Z"},
    {1463, ControlKind::GroupBox, L"Marker Point"},
    {1446, ControlKind::PushButton, L"R"},
    {1447, ControlKind::PushButton, L"X"},
    {1448, ControlKind::PushButton, L"G"},
    {1449, ControlKind::PushButton, L"B"},
    {1450, ControlKind::PushButton, L"Q"},
    {1451, ControlKind::PushButton, L"VSWR"},
    {1452, ControlKind::PushButton, L"Rho"},
    {1453, ControlKind::PushButton, L"Ang"},
    {-1, ControlKind::Static, L"Start"},
    {1433, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Stop"},
    {1489, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Incr"},
    {1426, ControlKind::Edit, L""},
    {1491, ControlKind::CheckBox, L"Step"},
    {1444, ControlKind::Static, L""},
};
// The ten element buttons are numbered in a row from 1477 to 1486, so id - 1477 gives an index
// from 0 to 9; SHUNTRES, 1482, is 5. The block has to stay unbroken for code that uses it as a
// range. The empty static 1444 has the same number in kSmithDisplayControls, so a lookup must
// start from the right page.
const ControlResource kSmithMatchingControls[] = {
    {1477, ControlKind::PushButton, L"SERIESRES"},
    {1478, ControlKind::PushButton, L"SERIESCAP"},
    {1479, ControlKind::PushButton, L"SERIESIND"},
    {1480, ControlKind::PushButton, L"SERIESTRL"},
    {1481, ControlKind::PushButton, L"TRANSFORMER"},
    {1482, ControlKind::PushButton, L"SHUNTRES"},
    {1483, ControlKind::PushButton, L"SHUNTCAP"},
    {1484, ControlKind::PushButton, L"SHUNTIND"},
    {1485, ControlKind::PushButton, L"SHUNTTRL"},
    {1486, ControlKind::PushButton, L"STUB"},
    {1498, ControlKind::Static, L"Nominal Value"},
    {1465, ControlKind::Edit, L""},
    {1499, ControlKind::Static, L"Normalized Impedance"},
    {1432, ControlKind::Edit, L""},
    {1500, ControlKind::Static, L"Normalized Admittance"},
    {1434, ControlKind::Edit, L""},
    {1466, ControlKind::PushButton, L"New Match"},
    {1468, ControlKind::PushButton, L"Delete"},
    {1469, ControlKind::PushButton, L"Export"},
    {1444, ControlKind::Static, L""},
};
// The pages of the Monte Carlo report sheet: "Sweeps" and "Plot".
const ControlResource kMonteCarloSweepsControls[] = {
    {-1, ControlKind::Static, L"Solution", 7, 7, 60, 10},
    {1542, ControlKind::DropList, L"", 70, 5, 200, 60},
    {-1, ControlKind::Static, L"Domain", 7, 24, 60, 10},
    {1019, ControlKind::DropList, L"", 70, 22, 200, 60},
    {-1, ControlKind::Static, L"Sweep Names", 7, 42, 100, 10},
    {1546, ControlKind::DropList, L"", 7, 54, 100, 120},
    {-1, ControlKind::Static, L"Sweep Values", 115, 42, 100, 10},
    {1543, ControlKind::Custom, L"", 115, 54, 200, 120},
    {1544, ControlKind::PushButton, L"Select All", 115, 178, 60, 14},
    {1545, ControlKind::PushButton, L"Invert Selection", 180, 178, 70, 14},
    {1028, ControlKind::GroupBox, L"Context", 7, 196, 308, 60},
    {1031, ControlKind::Static, L"Num Cycles:", 14, 208, 60, 10},
    {1029, ControlKind::Edit, L"", 80, 206, 40, 12},
    {1030, ControlKind::Custom, L"", 121, 206, 10, 12},
    {1032, ControlKind::Static, L"Start Time:", 14, 208, 60, 10},
    {1035, ControlKind::Edit, L"", 80, 206, 60, 12},
    {1038, ControlKind::DropList, L"", 145, 206, 40, 60},
    {1033, ControlKind::Static, L"Stop Time:", 14, 224, 60, 10},
    {1036, ControlKind::Edit, L"", 80, 222, 60, 12},
    {1039, ControlKind::DropList, L"", 145, 222, 40, 60},
    {1034, ControlKind::Static, L"Max Harmonics:", 14, 240, 60, 10},
    {1037, ControlKind::Edit, L"", 80, 238, 40, 12},
    {1040, ControlKind::Custom, L"", 121, 238, 10, 12},
};
// CBS_SORT lets the combo box 1018 order its entries, so a selected index need not follow the
// order of adding. The radio buttons 1021 and 1017 are not neighbours in number: the combo box
// 1018 and the label 1020 lie between them, so a range call would reach other controls. The group
// box spans 254 to 304 down and takes in both radio rows, at 266 and 280.
const ControlResource kMonteCarloPlotControls[] = {
    {1020, ControlKind::Static, L"Quantity to plot in the Sweep domain", 7, 7, 250, 10},
    {1018, ControlKind::ComboBox, L"", 7, 20, 200, 80, CBS_SORT},
    {1547, ControlKind::PushButton, L"Edit", 212, 19, 40, 14},
    {1548, ControlKind::PushButton, L"Plot", 256, 19, 40, 14},
    {1013, ControlKind::CheckBox, L"Min", 7, 40, 40, 10},
    {1014, ControlKind::CheckBox, L"Max", 50, 40, 40, 10},
    {1015, ControlKind::CheckBox, L"Mean", 93, 40, 40, 10},
    {1016, ControlKind::CheckBox, L"Avg", 136, 40, 40, 10},
    {1541, ControlKind::Static, L"", 7, 56, 300, 180},
    {1374, ControlKind::CheckBox, L"Add report to project tree.", 7, 240, 150, 10},
    {-1, ControlKind::GroupBox, L"Plot Type", 7, 254, 300, 50},
    {1021, ControlKind::RadioButton, L"XY Plot", 14, 266, 60, 10},
    {1017, ControlKind::RadioButton, L"Histogram", 14, 280, 60, 10},
    {1025, ControlKind::Static, L"Number of bins:", 80, 266, 70, 10},
    {1023, ControlKind::Edit, L"", 152, 264, 40, 12},
    {1026, ControlKind::Static, L"X Value to sample:", 80, 282, 70, 10},
    {1024, ControlKind::Edit, L"", 152, 280, 60, 12},
    {1027, ControlKind::PushButton, L"Update", 220, 280, 50, 14},
};
// The noise-contributor viewer and its format dialog.
const ControlResource kNoiseContributorControls[] = {
    {1272, ControlKind::Custom, L"Comp Name\nComp Description\nNoise Source\nNoise (V)\nNoise (%)", 7, 7, 500, 200},
    {1273, ControlKind::Static, L""},
    {-1, ControlKind::GroupBox, L"Selected Row"},
    {1275, ControlKind::PushButton, L"Select in Schematic"},
    {1276, ControlKind::PushButton, L"Show Schematic Selection"},
    {1274, ControlKind::PushButton, L"Format..."},
    {1277, ControlKind::PushButton, L"Export..."},
    {1, ControlKind::DefPushButton, L"Done"},
};
// The numbers overlap with those of the viewer: 1272, 1273 and 1274 are lists here but a custom
// control, a static and a button there. There are two independent radio pairs, 1278 with 1280 and
// 1285 with 1286. Button 3 has the value of IDABORT but is labelled as saving the defaults, so it
// must not be taken for a cancel.
const ControlResource kNoiseContributorFormatControls[] = {
    {-1, ControlKind::GroupBox, L"Noise Format"},
    {1278, ControlKind::RadioButton, L"Integrated Noise"},
    {1280, ControlKind::RadioButton, L"Spot Noise"},
    {-1, ControlKind::GroupBox, L"Maximum noise elements to show"},
    {1284, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"Power Units"},
    {1285, ControlKind::RadioButton, L"V/sqrt Hz"},
    {1286, ControlKind::RadioButton, L"V^2/Hz"},
    {-1, ControlKind::GroupBox, L"Noise Output Device"},
    {1271, ControlKind::DropList, L""},
    {-1, ControlKind::GroupBox, L"Spot Noise Frequency"},
    {1272, ControlKind::DropList, L""},
    {-1, ControlKind::GroupBox, L"TV Noise Sideband Frequency"},
    {1273, ControlKind::DropList, L""},
    {-1, ControlKind::GroupBox, L"Other Sweep Values"},
    {1003, ControlKind::DropList, L""},
    {1274, ControlKind::DropList, L""},
    {3, ControlKind::PushButton, L"Save Settings as Default"},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// The caption 'Circuit: %s' is a pattern that has to be formatted before it is shown; otherwise
// the %s would be visible. The Close button has the id 1, so closing arrives as IDOK, and there is
// no Cancel button.
const ControlResource kBillOfMaterialsControls[] = {
    {1258, ControlKind::GroupBox, L"Circuit: %s"},
    {1259, ControlKind::Custom, L"", 7, 20, 400, 200},
    {1, ControlKind::DefPushButton, L"Close"},
    {1255, ControlKind::PushButton, L"Format"},
    {1256, ControlKind::PushButton, L"Copy"},
    {1257, ControlKind::PushButton, L"Print"},
    {1260, ControlKind::PushButton, L"Save"},
};
const ControlResource kBillOfMaterialsFormatControls[] = {
    {1247, ControlKind::Custom, L"Exclude\nField Name\nField Length", 7, 7, 250, 150},
    {-1, ControlKind::Static, L"Refdes Delimiter:"},
    {1263, ControlKind::Edit, L""},
    {1264, ControlKind::CheckBox, L"Spreadsheet Format"},
    {1269, ControlKind::Static, L"SpreadSheet Delimiter"},
    {1265, ControlKind::Edit, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};

// The edit dialogs of the temperature and include-netlist blocks.
const ControlResource kTemperatureDataControls[] = {
    {-1, ControlKind::Static, L"Block Name"},
    {1319, ControlKind::Edit, L""},
    {1313, ControlKind::RadioButton, L"Single Value"},
    {1314, ControlKind::RadioButton, L"Linear Step"},
    {1315, ControlKind::Static, L"Single value"},
    {1320, ControlKind::Edit, L""},
    {1561, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Stop"},
    {1321, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"Step"},
    {1322, ControlKind::Edit, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// The same choice of location as in kLibraryBlockControls, but numbered in a row from 2163 to
// 2167, so here a range call does work. The two dialogs share no field ids: the name is 2160 here
// and 2143 there, the file name 2161 and 2144.
const ControlResource kIncludeNetlistControls[] = {
    {-1, ControlKind::Static, L"Name"},
    {2160, ControlKind::Edit, L""},
    {-1, ControlKind::GroupBox, L"File location"},
    {2163, ControlKind::RadioButton, L"Use path"},
    {2164, ControlKind::RadioButton, L"In personallib folder"},
    {2165, ControlKind::RadioButton, L"In userlib folder"},
    {2166, ControlKind::RadioButton, L"In syslib folder"},
    {2167, ControlKind::RadioButton, L"In project folder"},
    {-1, ControlKind::Static, L"File Name"},
    {2161, ControlKind::Edit, L""},
    {2162, ControlKind::PushButton, L"..."},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};

// The model list of a vendor component.
const ControlResource kVendorModelListControls[] = {
    {38644, ControlKind::Custom, L"", 7, 7, 300, 150},
    {1, ControlKind::DefPushButton, L"OK", 132, 164, 50, 14},
};

// The selection dialogs of the blocks component properties name.
const ControlResource kSelectSubstrateControls[] = {
    {-1, ControlKind::Static, L"Substrates:"},
    {1006, ControlKind::DropList, L""},
    {1, ControlKind::DefPushButton, L"&OK"},
    {2, ControlKind::PushButton, L"&Close"},
    {3, ControlKind::PushButton, L"&New"},
    {4, ControlKind::PushButton, L"&Edit"},
    {6, ControlKind::PushButton, L"C&lone"},
    {7, ControlKind::PushButton, L"&Remove"},
};
// A shorter form of the substrate dialog: the list keeps 1006, but Edit, Clone and Remove are left
// out. Code common to both must expect lookups of 4, 6 and 7 to find nothing here.
const ControlResource kSelectNoiseDeviceControls[] = {
    {-1, ControlKind::Static, L"Noise Devices:"},
    {1006, ControlKind::DropList, L""},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
    {3, ControlKind::PushButton, L"Add Noise Device Data"},
};

// The tone editor and the matrix editor of the multi-tone setup pages.
const ControlResource kEditToneMaxkControls[] = {
    {-1, ControlKind::Static, L"No. of Tones"},
    {1163, ControlKind::Edit, L""},
    {2136, ControlKind::Custom, L"Name\nValue\nMaxK", 7, 30, 300, 150},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// The custom control 1276 has no headings in its text, unlike 2136 in the tone editor, so its
// columns are left to code and the template can serve matrices of different shape.
const ControlResource kEditMatrixValuesControls[] = {
    {1276, ControlKind::Custom, L"", 7, 7, 300, 150},
    {1284, ControlKind::PushButton, L"&Add Row"},
    {1285, ControlKind::PushButton, L"&Delete Row"},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};

// Ties each resource id to a title, a control array and its length. The rows are in no numeric
// order, and the ids must be unique across the whole table, including those that the two macros at
// the end bring in from the headers; look there too before choosing a new number. Array and id are
// paired by hand: a row giving 255 the controls of the DC page would compile just as well.
const DialogResource kDialogs[] = {
    {340, L"DC display options", kDCDisplayControls, std::size(kDCDisplayControls)},
    {333, L"DC display options", kOrvelDCDisplayControls, std::size(kOrvelDCDisplayControls)},
    {680, L"Bill of Materials", kBillOfMaterialsControls, std::size(kBillOfMaterialsControls)},
    {184, L"Temperature", kTemperatureDataControls, std::size(kTemperatureDataControls)},
    {185, L"Include Netlist File", kIncludeNetlistControls, std::size(kIncludeNetlistControls)},
    {676, L"Model List", kVendorModelListControls, std::size(kVendorModelListControls)},
    {682, L"Format Options", kBillOfMaterialsFormatControls, std::size(kBillOfMaterialsFormatControls)},
    {262, L"Smith Tool", kSmithToolControls, std::size(kSmithToolControls)},
    {263, L"", kSmithDisplayControls, std::size(kSmithDisplayControls)},
    {264, L"", kSmithMatchingControls, std::size(kSmithMatchingControls)},
    {1139, L"Sweeps", kMonteCarloSweepsControls, std::size(kMonteCarloSweepsControls)},
    {1141, L"Plot", kMonteCarloPlotControls, std::size(kMonteCarloPlotControls)},
    {1134, L"Noise Contributors", kNoiseContributorControls, std::size(kNoiseContributorControls)},
    {1136, L"Noise Contributors Format", kNoiseContributorFormatControls, std::size(kNoiseContributorFormatControls)},
    {516, L"Tarvic Options", kCircuitOptionsControls, std::size(kCircuitOptionsControls)},
    {1140, L"Load Pull Settings", kLoadPullControls, std::size(kLoadPullControls)},
    {1130, L"Alter Data", kAlterDataControls, std::size(kAlterDataControls)},
    {158, L"Noise Source", kNoiseSourceControls, std::size(kNoiseSourceControls)},
    {3141, L"Select Substrate", kSelectSubstrateControls, std::size(kSelectSubstrateControls)},
    {3142, L"Select Noise Device Data", kSelectNoiseDeviceControls, std::size(kSelectNoiseDeviceControls)},
    {675, L"Solution Options", kSolutionOptionsControls, std::size(kSolutionOptionsControls)},
    {3148, L"Select Solution Options", kSelectOptionsControls, std::size(kSelectOptionsControls)},
    {3010, L"", kSetupWizardControls, std::size(kSetupWizardControls)},
    {3011, L"", kSetupCoverControls, std::size(kSetupCoverControls)},
    {507, L"", kHB1ToneSetupControls, std::size(kHB1ToneSetupControls)},
    {225, L"Add/Edit Sweep", kAddEditSweepControls, std::size(kAddEditSweepControls)},
    // The setup wizard's pages of the other analysis kinds.
    {684, L"Output", kOutputDialogControls, std::size(kOutputDialogControls)},
    {111, L"", kDCSetupControls, std::size(kDCSetupControls)},
    {113, L"", kLNASetupControls, std::size(kLNASetupControls)},
    {257, L"", kTransientSetupControls, std::size(kTransientSetupControls)},
    {509, L"", kHBnToneSetupControls, std::size(kHBnToneSetupControls)},
    {512, L"", kTVNoiseSetupControls, std::size(kTVNoiseSetupControls)},
    {513, L"", kOscillatorSetupControls, std::size(kOscillatorSetupControls)},
    {519, L"", kOscillatorNtoneSetupControls, std::size(kOscillatorNtoneSetupControls)},
    {520, L"", kResonantSearchSetupControls, std::size(kResonantSearchSetupControls)},
    {342, L"Oscillator Design Analysis", kOscillationPlotControls, std::size(kOscillationPlotControls)},
    {521, L"", kPXFSetupControls, std::size(kPXFSetupControls)},
    {523, L"", kHarmonicSetupControls, std::size(kHarmonicSetupControls)},
    {248, L"Port Definition", kPortControls, std::size(kPortControls)},
    {515, L"Library/Include Reference", kLibraryBlockControls, std::size(kLibraryBlockControls)},
    {511, L"General Options", kGeneralOptionsControls, std::size(kGeneralOptionsControls)},
    {256, L"DC Options", kDCOptionsControls, std::size(kDCOptionsControls)},
    {502, L"DC Advanced", kDCAdvancedControls, std::size(kDCAdvancedControls)},
    {255, L"Transient Options", kTransientOptionsControls, std::size(kTransientOptionsControls)},
    {254, L"HB Options", kHBOptionsControls, std::size(kHBOptionsControls)},
    {501, L"HB Advanced", kHBAdvancedControls, std::size(kHBAdvancedControls)},
    {514, L" Oscillator Options", kOscillatorOptionsControls, std::size(kOscillatorOptionsControls)},
    {518, L"Edit Tones/Max Harmonic number", kEditToneMaxkControls, std::size(kEditToneMaxkControls)},
    {522, L"Edit", kEditMatrixValuesControls, std::size(kEditMatrixValuesControls)},
    // The substrate definition dialog and its pages.
    TARVIC_SUBSTRATE_DIALOG_ROWS,
    // The source and modulation-source dialogs, their pages and the point-list dialogs.
    TARVIC_SOURCE_DESC_DIALOG_ROWS,
};

// One row is written here and the rest come from the substrate and source headers. The first macro
// is followed by a comma, so it must not end in one itself.
const BitmapResource kBitmaps[] = {{1100, L"Tarvic product"}, TARVIC_SUBSTRATE_BITMAP_ROWS,
                                   TARVIC_SOURCE_DESC_BITMAP_ROWS};

// Holds pointers and lengths, not copies, so the arrays have to live as long as the table; they
// are static constants of this module, and pointers taken from it end with the module. The fields
// go by position: menus, dialogs, bitmaps, each followed by its count.
const ResourceTable kTable{kMenus, std::size(kMenus), kDialogs, std::size(kDialogs), kBitmaps, std::size(kBitmaps)};

// Status-bar prompt and tool tip of the factory's commands and of the toolbar buttons.
const StringTableEntry kFactoryStrings[] = {
    {55501, L"Set Tarvic Circuit options\nSet Tarvic Circuit options"},
    {55503, L"Edit schematic\nEdit schematic"},
    {55504, L"Edit layout\nEdit layout"},
    {55505, L"Close editors\nClose editors"},
    {55507, L"Add solution setup\nAdd solution setup"},
    {55508, L"View design in 3D viewer\nView design in 3D viewer"},
    {55509, L"Toggle accumulate for all reports\nToggle accumulate for all reports"},
    {55511, L"Update bias\nUpdate bias"},
    {55512, L"DC bias display options\nDC bias display options"},
    {55513, L"Toggle Display DC Bias\nToggle Display DC Bias"},
    {55537, L"Insert Tarvic Design\nInsert Tarvic Design"},
    {34407, L"Insert library/include reference\nInsert library/include reference"},
    {34422, L"Insert netlist file\nInsert netlist file"},
    {38454, L"Analyze\nAnalyze"},
    {38455, L"Create report\nCreate report"},
};

// True while kFactoryStrings is registered. It lets both functions below be called repeatedly, as
// the static object calls them and other code may do so too. It is a plain bool without a lock, so
// the calls must not run on two threads at once.
bool g_registered = false;

// Registered while the module is loaded.
struct FactoryStringsLoaded {
    // Runs during static initialisation, so RegisterStringTable must not depend on a static object
    // of another source file being ready. kFactoryStrings stands above in this file and is
    // therefore initialised before this runs.
    FactoryStringsLoaded() { RegisterFactoryStringTable(); }
    // Takes the table out before the module's memory goes away, as the string table was given a
    // pointer to kFactoryStrings. Does nothing if the strings were already unregistered by hand.
    ~FactoryStringsLoaded() { UnregisterFactoryStringTable(); }
} g_registration;

} // namespace

// Pairs each script with its resource id: 1100 is the application identifier and the other four
// are classes. The ids are not consecutive, 1101 being followed by 2101, so the array is to be
// walked by kRegistryScriptCount and not by id.
const win::RegistryResource kRegistryScripts[] = {
    {1100, kAppIdScript},           {1101, kFactoryScript},      {2101, kScriptScript},
    {2102, kDataBlockScriptScript}, {2103, kSetupScriptScript},
};
const std::size_t kRegistryScriptCount = std::size(kRegistryScripts);

// Returns the same constant table on each call; the caller neither owns nor frees it. The command
// strings are not in it, as they are registered separately.
const ResourceTable& ModuleResourceTable() { return kTable; }

// Returns at once while the strings are registered, as they are after loading. It has an effect
// after an explicit UnregisterFactoryStringTable: the flag is false again, and the call registers
// the strings once more.
void RegisterFactoryStringTable()
{
    if (g_registered) return;
    g_registered = true;
    RegisterStringTable("TarvicFactory", kFactoryStrings, std::size(kFactoryStrings));
}

void UnregisterFactoryStringTable()
{
    if (!g_registered) return;
    g_registered = false;
    // Removal goes by the address of kFactoryStrings, not by the name used when registering, so
    // both calls have to pass the same array.
    UnregisterStringTable(kFactoryStrings);
}

} // namespace tarvic_res

// The rules of the field definition dialog that do not touch the screen: the
// array element digits of a name and every text the dialog shows (the field
// type table is definitions/field_types.h). Used by the dialog in
// field_dialog.cpp only.
#pragma once

#include <string>

#include "definitions/field_types.h"

namespace painter::field_dialog {

// The field type table (known_type, fixed_width, layout_width_of,
// asks_right_justify, type_suffix) is the family's own.
using definitions::asks_right_justify;
using definitions::fixed_width;
using definitions::known_type;
using definitions::layout_width_of;
using definitions::type_suffix;

// Digits of element number a name leaves room for: 10 - its length, at most
// 3; 0 (no array) for a memo field.
int element_digits(const std::string& name, const std::string& type);
// The number made of `digits` nines ("" for 0).
std::string nines(int digits);
// The largest element number a placement may store: the nines, at most 255
// (the element of a field record is one byte).
int element_limit(int digits);

// The fields with a fixed meaning.
inline constexpr const char* kReportTotal = "REPTOT";
inline constexpr const char* kTotalDescription = "TOTALDESC";
inline constexpr const char* kTemporaryFile = "TMPFLD";
inline constexpr int kTotalElements = 40;
inline constexpr char kOldFieldStart = '\x83';  // also accepted under the cursor by command F

namespace text {
inline constexpr const char* kFormRow19 = "Field:             File:             Description:";
inline constexpr const char* kFormRow20 =
    "Type:      Width:      Decimals:      Right Justify:    ,fill character:";
inline constexpr const char* kFormRow21 = "Array:    ,element no:        or field name:";
inline constexpr const char* kFormRow22 = "   Total field:     ,into field REPTOT element no:";
inline constexpr const char* kDecimalsLabel = "Decimals";
inline constexpr const char* kDepthLabel = "   Depth";

inline constexpr const char* kDefinitionOverwrite = "Definition will overwrite existing information";
inline constexpr const char* kNoMoreFields = "No more field definitions allowed";
inline constexpr const char* kFirstCharNumber = "First character cannot be a number";
inline constexpr const char* kReportSubTotal = "Report sub-total";
inline constexpr const char* kTotalDescriptionDefault = "Total Description";
inline constexpr const char* kReportTotalElement = "Enter element no. 1 to 40";
inline constexpr const char* kReportTotalRange = "Element for Total array must be in the range 1 to 40";
inline constexpr const char* kReservedWord = "Field name entered is a reserved word";
inline constexpr const char* kArrayNameClash =
    "Field name entered will clash with a field defined as an array";
inline constexpr const char* kNotDefined = "Field not defined. To enter details use (C)ontinue";
inline constexpr const char* kNewFieldQuestion = "Continue, Next field, List fields or Re-enter";
inline constexpr const char* kFoundFieldQuestion = "Continue, Next field or Re-enter";
inline constexpr const char* kWidthExceedsLine = "Field width will exceed current line";
inline constexpr const char* kFieldOverwrite = "Field will overwrite existing information";
inline constexpr const char* kNoMemoFields = "Sorry, Unable to handle memo fields on screens";
inline constexpr const char* kTypeHelp1 =
    "AN - Alphanumeric   NA - 0 to 9 alpha   AO - Alpha   CA - Capitals & 0-9";
inline constexpr const char* kTypeHelp2 = "NU - Numeric   DA-Date   LG-Logic   MO - Memo";
inline constexpr const char* kUnknownType = "Unknown Type Code";
inline constexpr const char* kNumericWidth =
    "Enter width 1-16, include decimal point and decimals, 999.99 is width 6";
inline constexpr const char* kNumericWidthRange = "Range is 1-16";
inline constexpr const char* kCharactersPrefix = "Enter no. of characters 1-";
inline constexpr const char* kWidthRangePrefix = "Range is 1-";
inline constexpr const char* kDecimalsPrefix = "Enter no. of decimals, 0-";
inline constexpr const char* kDecimalsSuffix = ". eg. for 999.99 enter 2";
inline constexpr const char* kDecimalsRangePrefix = "Range is 0-";
inline constexpr const char* kMemoDepth = "Enter maximum lines to use for this memo field";
inline constexpr const char* kRightJustify =
    "If the data is to be moved to the right hand side, enter Y otherwise enter N";
inline constexpr const char* kYesOrNo = "Reply must be Yes or No";
inline constexpr const char* kFillCharacter = "Enter any valid alphanumeric character";
inline constexpr const char* kDataRequired = "Data entry required";
inline constexpr const char* kArray = "If the field is to be an array, enter Y otherwise enter N";
inline constexpr const char* kArrayClash =
    "Field cannot be used as an array as it might clash with another field";
inline constexpr const char* kElementsPrefix = "Enter maxmimum number of elements, 1 to ";
inline constexpr const char* kElementRangePrefix = "Range is 1 to ";
inline constexpr const char* kElementPrefix = "Enter element no. 1 to ";
inline constexpr const char* kElementSuffix = " or 0 to use a field name";
inline constexpr const char* kIndexName = "Enter field name";
inline constexpr const char* kDefinedArray = "Defined array is only";
inline constexpr const char* kAddedToSystem =
    "Field details added to system definition. Field now available for use";
inline constexpr const char* kDefinedMeanwhile =
    "Field defined meanwhile in another program: its stored details are used";
inline constexpr const char* kTotalled =
    "If this field is to be totalled during the report enter Y, otherwise enter N";
inline constexpr const char* kTotalElement = "An array of upto 40 elements is available for totalling";
inline constexpr const char* kTotalRange = "Valid range is 1 to 40";
inline constexpr const char* kSameElement = "Warning - you have entered the same element twice";
inline constexpr const char* kEndOfFile = "End of file";
inline constexpr const char* kConfirmCancel = "Please confirm cancellation of field ";
}  // namespace text

}  // namespace painter::field_dialog

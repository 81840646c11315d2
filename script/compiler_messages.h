// The compiler's own message texts (Shift-JIS), as the error entry receives them.
#pragma once

namespace koru::script {

inline constexpr const char kMsgDuplicateLabel[] = "\x8f\x64\x95\xa1\x92\xe8\x8b\x60";  // "重複定義"
inline constexpr const char kMsgTooManyLabels[] =  // "ラベル数が256超"
    "\x83\x89\x83\x78\x83\x8b\x90\x94\x82\xaa"
    "256"
    "\x92\xb4";
inline constexpr const char kMsgNestTooDeep[] =  // "ブロックネストが10段を超えた。"
    "\x83\x75\x83\x8d\x83\x62\x83\x4e\x83\x6c\x83\x58\x83\x67\x82\xaa"
    "10"
    "\x92\x69\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x81\x42";
inline constexpr const char kMsgBadBlock[] =  // "ブロック { } がおかしい。"
    "\x83\x75\x83\x8d\x83\x62\x83\x4e { } \x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2\x81\x42";
inline constexpr const char kMsgRecordTooLong[] =  // "コマンドが長すぎる"
    "\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9";
inline constexpr const char kMsgBadParameter[] =  // "パラメータ不正"
    "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\x95\x73\x90\xb3";
inline constexpr const char kMsgSyntax[] = "Syntax: ";

// Limits of the compile buffer and tables; the engine has no text of its own for these.
inline constexpr const char kMsgTooManyLines[] =  // "行数が65535超"
    "\x8d\x73\x90\x94\x82\xaa"
    "65535"
    "\x92\xb4";
inline constexpr const char kMsgCodeTooLarge[] =  // "スクリプトが60000バイトを超えた"
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xaa"
    "60000"
    "\x83\x6f\x83\x43\x83\x67\x82\xf0\x92\xb4\x82\xa6\x82\xbd";
inline constexpr const char kMsgTooManyTargets[] =  // "未解決の飛び先が100超"
    "\x96\xa2\x89\xf0\x8c\x88\x82\xcc\x94\xf2\x82\xd1\x90\xe6\x82\xaa"
    "100"
    "\x92\xb4";
inline constexpr const char kMsgTooManyStrings[] =  // "文字列数が65535超"
    "\x95\xb6\x8e\x9a\x97\xf1\x90\x94\x82\xaa"
    "65535"
    "\x92\xb4";

}  // namespace koru::script

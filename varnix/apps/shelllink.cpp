/*
 * Links scan records to shortcut files. ReadLink copies the three link fields of a record's file
 * into the record, RewriteLink writes those fields back to that file, and CreateLink writes a new
 * shortcut from given values.
 */
#include "varnix/apps/shelllink.h"

#include "varnix/result/resultlist.h"

namespace vx {

void ReadLink(LinkRecord& record) {
  LinkInfo info = ReadLink(record.linkFile);
  // Only target, working directory and icon location are replaced; flag, folder and
  // invalidReference keep their values.
  record.target = std::move(info.target);
  record.workingDirectory = std::move(info.workingDirectory);
  record.iconLocation = std::move(info.iconLocation);
}

bool RewriteLink(const LinkRecord& record) {
  return RewriteLinkFile(record.linkFile,
                         {record.target, record.workingDirectory, record.iconLocation});
}

bool CreateLink(std::wstring_view linkFile, std::wstring_view target,
                std::wstring_view workingDirectory, std::wstring_view iconLocation,
                std::wstring_view arguments) {
  const std::wstring file = ExpandLinkPath(linkFile);
  // An empty expanded path writes nothing and reports failure.
  if (file.empty()) return false;
  clShellLink link;
  link.SaveOnTerminate = false;
  link.SetArguments(arguments);
  link.SetPathName(target);
  link.SetWorkingDirectory(workingDirectory);
  link.SetIconLocation(iconLocation);
  return SUCCEEDED(link.SaveToFile(file, true));
}

}  // namespace vx

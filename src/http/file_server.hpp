#pragma once
#include <string_view>

namespace vesk::base {
class DownloadFolder;
}  // namespace vesk::base

namespace vesk::http {

class Router;
struct Request;
struct Response;

/// Registers `/file/` on the route table: the rest of the path names an entry of the download
/// folder; `/file/` alone lists the folder.
void RegisterFileServer(Router& router, const base::DownloadFolder& folder);

/// Answers one request under `/file/`; `name` is the decoded path after "/file/". Any method:
/// the file with its content type, Last-Modified, If-Modified-Since (304) and a single byte
/// range (206, or 416 when it cannot be met); a folder as an HTML list of links in name order;
/// 404 "404 page not found" for a name that is missing or refused.
void ServeDownload(const base::DownloadFolder& folder, std::string_view name, const Request& req, Response& resp);

/// The content type of a served file, by its extension.
std::string_view ContentTypeOf(std::string_view file_name);

}  // namespace vesk::http
